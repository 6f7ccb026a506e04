import QtQuick

// A mark on the window's frame, above the simulated screen: a red dot and a short word, such as
// the one that says a session is being recorded.
Rectangle {
    id: mark
    property string text
    color: "#1c1c1e"

    Row {
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: "#ff3b30"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: mark.text
            color: "white"
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 1
        }
    }
}
