import QtQuick
import Lumo.Views

// The alert: a dimmed screen, and in its middle a panel with the title, the message and the buttons.
Item {
    id: root
    objectName: "alertView"
    Accessible.role: Accessible.AlertMessage
    Accessible.name: alert ? alert.title : ""
    // Pressed straight on the alert: a tap that comes while the alert is being shown is not lost.
    property QtObject alert

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        // Taps beside the panel do nothing, as on the device.
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        id: panel
        objectName: "alertPanel"
        anchors.centerIn: parent
        width: Math.min(270, root.width - 40)
        // A message too long for the screen scrolls in the panel, and the buttons stay on the screen.
        height: Math.min(texts.height + 32, root.height - 40 - buttonRow.height) + buttonRow.height
        radius: 12
        color: "#f2f2f2"
        clip: true

        Flickable {
            id: textArea
            width: parent.width
            height: parent.height - buttonRow.height
            contentHeight: texts.height + 32
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: texts
                y: 18
                x: 16
                width: panel.width - 32
                spacing: 4
                Text {
                    objectName: "alertTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 17
                    font.bold: true
                    text: root.alert ? root.alert.title : ""
                }
                Text {
                    objectName: "alertMessage"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    text: root.alert ? root.alert.message : ""
                }
                Item { width: 1; height: 8; visible: field.visible }
                Rectangle {
                    id: field
                    visible: root.alert ? root.alert.hasField : false
                    width: parent.width
                    height: 28
                    radius: 6
                    color: "white"
                    border.color: "#c7c7cc"
                    border.width: ScreenScale.hairline
                    TextInput {
                        objectName: "alertField"
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        verticalAlignment: TextInput.AlignVCenter
                        clip: true
                        font.pixelSize: 13
                        focus: field.visible
                        text: root.alert ? root.alert.fieldText : ""
                        onTextEdited: root.alert.fieldText = text
                    }
                }
            }
        }

        Rectangle { anchors.bottom: buttonRow.top; width: parent.width; height: ScreenScale.hairline; color: "#d1d1d6" }

        Row {
            id: buttonRow
            objectName: "alertButtons"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 44
            Repeater {
                model: root.alert ? root.alert.buttons : []
                delegate: Item {
                    objectName: "alertButton" + index
                    width: buttonRow.width / Math.max(1, root.alert.buttons.length)
                    height: buttonRow.height
                    Rectangle { visible: index > 0; width: ScreenScale.hairline; height: parent.height; color: "#d1d1d6" }
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        color: "#007aff"
                        font.pixelSize: 17
                        font.bold: index === root.alert.buttons.length - 1
                    }
                    MouseArea { anchors.fill: parent; onClicked: root.alert.press(index) }
                }
            }
        }
    }
}
