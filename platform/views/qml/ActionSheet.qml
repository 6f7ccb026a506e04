import QtQuick
import Lumo.Views

// The action sheet: a dimmed screen with a panel of buttons at the bottom and the cancel button below.
Item {
    id: sheet
    Accessible.role: Accessible.Dialog
    Accessible.name: "actionSheet"
    property var buttons: []
    property string cancelTitle
    signal chosen(int index)

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.chosen(sheet.buttons.length) }
    }

    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        spacing: 8

        Rectangle {
            width: parent.width
            height: list.height
            radius: 12
            color: "#f2f2f7"
            clip: true
            Column {
                id: list
                width: parent.width
                Repeater {
                    model: sheet.buttons
                    Item {
                        objectName: "actionSheetButton" + index
                        width: list.width
                        height: 50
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

        Rectangle {
            objectName: "actionSheetCancel"
            width: parent.width
            height: 50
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
