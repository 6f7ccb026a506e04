import QtQuick
import Lumo.Views

// The popup menu: a dimmed screen with a panel of rows and an arrow pointing at anchorPoint. The
// panel's place, the arrow's tip and the rows' heights come from the C++ layout.
Item {
    id: menu
    property point anchorPoint
    property var rows: []
    property rect panelRect
    property point arrowTip
    property bool opensBelow: true
    signal rowChosen(int index)
    signal dismissRequested()

    Rectangle {
        objectName: "popupMenuDim"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: menu.dismissRequested() }
    }

    // A square turned on its corner, its tip on arrowTip; its other half lies under the panel.
    Rectangle {
        id: arrow
        readonly property real reach: menu.opensBelow ? menu.panelRect.y - menu.arrowTip.y
                                                      : menu.arrowTip.y - menu.panelRect.y - menu.panelRect.height
        width: reach * Math.SQRT2
        height: width
        rotation: 45
        color: "white"
        x: menu.arrowTip.x - width / 2
        y: (menu.opensBelow ? menu.arrowTip.y + reach : menu.arrowTip.y - reach) - height / 2
    }

    Rectangle {
        id: panel
        objectName: "popupMenuPanel"
        x: menu.panelRect.x; y: menu.panelRect.y
        width: menu.panelRect.width; height: menu.panelRect.height
        radius: 8
        color: "white"
        clip: true
        // Taps between rows stay on the panel.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width
            Repeater {
                model: menu.rows
                delegate: Item {
                    objectName: "popupMenuRow" + index
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.title
                    width: column.width
                    height: modelData.height
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 16
                        width: parent.width - 32
                        Text { width: parent.width; text: modelData.title; font.pixelSize: 17; elide: Text.ElideRight }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            text: modelData.subtitle
                            color: "#8e8e93"
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        visible: index < menu.rows.length - 1
                        anchors.bottom: parent.bottom
                        x: 16
                        width: parent.width - 16
                        height: ScreenScale.hairline
                        color: "#e5e5ea"
                    }
                    MouseArea { anchors.fill: parent; onClicked: menu.rowChosen(index) }
                }
            }
        }
    }
}
