import QtQuick

// The simulated device's status bar: carrier, clock and battery along the top of the screen.
Rectangle {
    id: bar
    height: 20
    color: "#f7f7f7"
    Text { x: 6; anchors.verticalCenter: parent.verticalCenter; text: "Lumo"; font.pixelSize: 12 }
    Text {
        id: clock
        anchors.centerIn: parent
        font.pixelSize: 12
        font.bold: true
        text: Qt.formatTime(new Date(), "hh:mm")
        Timer { interval: 10000; running: bar.visible; repeat: true; onTriggered: clock.text = Qt.formatTime(new Date(), "hh:mm") }
    }
    Text { anchors.right: parent.right; anchors.rightMargin: 6; anchors.verticalCenter: parent.verticalCenter; text: "100%"; font.pixelSize: 12 }
}
