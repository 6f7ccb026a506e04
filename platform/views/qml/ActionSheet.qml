import QtQuick
import Lumo.Views

// The action sheet: a dimmed screen with a panel of buttons at the bottom and the cancel button
// below, never wider than `widest` (a phone's width), centred. Buttons are 50 high, less when the
// screen is too low for them all (landscape), down to 44; below that the panel scrolls.
Item {
    id: sheet
    Accessible.role: Accessible.Dialog
    Accessible.name: "actionSheet"
    property var buttons: []
    property string cancelTitle
    property real widest: 375
    signal chosen(int index)

    readonly property real margin: 8
    readonly property real rowHeight: Math.max(44, Math.min(50, (height - 3 * margin) / (buttons.length + 1)))

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.chosen(sheet.buttons.length) }
    }

    Column {
        width: Math.min(sheet.width, sheet.widest) - 2 * sheet.margin
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: sheet.margin }
        spacing: sheet.margin

        Rectangle {
            width: parent.width
            height: Math.min(list.height, sheet.height - 3 * sheet.margin - sheet.rowHeight)
            radius: 12
            color: "#f2f2f7"
            clip: true
            Flickable {
                anchors.fill: parent
                contentHeight: list.height
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: list
                    width: parent.width
                    Repeater {
                        model: sheet.buttons
                        Item {
                            objectName: "actionSheetButton" + index
                            width: list.width
                            height: sheet.rowHeight
                            Text {
                                anchors.centerIn: parent
                                text: modelData
                                color: "#007aff"
                                font.pixelSize: 19
                            }
                            Rectangle {
                                visible: index < sheet.buttons.length - 1
                                anchors.bottom: parent.bottom
                                width: parent.width; height: ScreenScale.hairline
                                color: "#d1d1d6"
                            }
                            MouseArea { anchors.fill: parent; onClicked: sheet.chosen(index) }
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "actionSheetCancel"
            width: parent.width
            height: sheet.rowHeight
            radius: 12
            color: "white"
            Text {
                anchors.centerIn: parent
                text: sheet.cancelTitle
                color: "#007aff"
                font.pixelSize: 19
                font.bold: true
            }
            MouseArea { anchors.fill: parent; onClicked: sheet.chosen(sheet.buttons.length) }
        }
    }
}
