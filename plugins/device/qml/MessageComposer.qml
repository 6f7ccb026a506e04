import QtQuick
import QtQuick.Controls
import Lumo.Views

// The message composer sheet: a bar with "Cancel", the title and "Send", the recipients, and the
// message text to edit.
Rectangle {
    id: sheet
    Accessible.role: Accessible.Dialog
    Accessible.name: "messageComposer"
    property QtObject composer
    color: "white"

    Rectangle {
        id: bar
        width: parent.width
        height: 44
        color: "#f7f7f7"
        Text {
            objectName: "composerCancel"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "Cancel"
            color: "#007aff"
            font.pixelSize: 17
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: sheet.composer.cancel() }
        }
        Text {
            anchors.centerIn: parent
            text: "New Message"
            font.pixelSize: 17
            font.bold: true
        }
        Text {
            objectName: "composerSend"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "Send"
            color: "#007aff"
            font.pixelSize: 17
            font.bold: true
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: sheet.composer.send() }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: ScreenScale.hairline; color: "#d1d1d6" }
    }

    Flow {
        id: recipientRow
        objectName: "composerRecipients"
        anchors.top: bar.bottom
        x: 12
        width: parent.width - 24
        topPadding: 10
        bottomPadding: 10
        spacing: 6
        Text { text: "To:"; color: "#8e8e93"; font.pixelSize: 15; height: 26; verticalAlignment: Text.AlignVCenter }
        Repeater {
            model: sheet.composer ? sheet.composer.recipients : []
            delegate: Rectangle {
                radius: 13
                height: 26
                width: number.implicitWidth + 20
                color: "#e5f0ff"
                // Blanks around a number are part of it: shown as they are.
                Text { id: number; anchors.centerIn: parent; text: modelData; color: "#007aff"; font.pixelSize: 15 }
            }
        }
    }

    Rectangle { id: rule; anchors.top: recipientRow.bottom; width: parent.width; height: ScreenScale.hairline; color: "#d1d1d6" }

    TextArea {
        objectName: "composerBody"
        anchors.top: rule.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        padding: 12
        wrapMode: TextEdit.Wrap
        font.pixelSize: 16
        placeholderText: "Text Message"
        text: sheet.composer ? sheet.composer.body : ""
        onTextChanged: if (sheet.composer) sheet.composer.body = text
    }
}
