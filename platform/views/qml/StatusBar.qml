import QtQuick

// The simulated device's status bar: carrier, clock and battery along the top of the screen.
Rectangle {
    id: bar
    property QtObject clock
    height: 20
    color: "#f7f7f7"
    Text { x: 6; anchors.verticalCenter: parent.verticalCenter; text: "Lumo"; font.pixelSize: 12 }
    Text {
        objectName: "statusBarClock"
        anchors.centerIn: parent
        font.pixelSize: 12
        font.bold: true
        text: bar.clock ? bar.clock.text : ""
    }
    Text { anchors.right: parent.right; anchors.rightMargin: 6; anchors.verticalCenter: parent.verticalCenter; text: "100%"; font.pixelSize: 12 }
}
