import QtQuick

// The popup menu: a dimmed screen with a panel of rows pointing at anchorPoint.
Item {
    id: menu
    property point anchorPoint
    property var rows: []
    signal rowChosen(int index)
    signal dismissRequested()

    readonly property real margin: 8
    readonly property real arrowSize: 10
    // The panel opens below the point in the upper half of the screen, above it otherwise.
    readonly property bool opensBelow: anchorPoint.y < height / 2

    Rectangle {
        objectName: "popupMenuDim"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: menu.dismissRequested() }
    }

    Rectangle {
        id: arrow
        width: menu.arrowSize * Math.SQRT2
        height: width
        rotation: 45
        color: "white"
        x: menu.anchorPoint.x - width / 2
        y: (menu.opensBelow ? menu.anchorPoint.y + menu.arrowSize : menu.anchorPoint.y - menu.arrowSize) - height / 2
    }

    Rectangle {
        id: panel
        objectName: "popupMenuPanel"
        width: Math.min(220, menu.width - 2 * menu.margin)
        height: column.height
        x: Math.max(menu.margin, Math.min(menu.anchorPoint.x - width / 2, menu.width - width - menu.margin))
        // Inside the screen also once it has turned under a point that it no longer holds.
        y: Math.max(menu.margin, Math.min(menu.opensBelow ? menu.anchorPoint.y + menu.arrowSize
                                                          : menu.anchorPoint.y - menu.arrowSize - height,
                                          menu.height - height - menu.margin))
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
                    height: modelData.subtitle.length > 0 ? 56 : 44
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 16
                        width: parent.width - 32
                        Text { width: parent.width; text: modelData.title; elide: Text.ElideRight }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            text: modelData.subtitle
                            color: "#8e8e93"
                            font.pointSize: 10
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        visible: index < menu.rows.length - 1
                        anchors.bottom: parent.bottom
                        x: 16
                        width: parent.width - 16
                        height: 1
                        color: "#e5e5ea"
                    }
                    MouseArea { anchors.fill: parent; onClicked: menu.rowChosen(index) }
                }
            }
        }
    }
}
