import QtQuick

// A standard system button: a tinted title that reacts when released inside.
Item {
    id: button
    property string title
    signal clicked()
    Text {
        anchors.centerIn: parent
        text: button.title
        color: area.pressed ? "#80007aff" : "#007aff"
        font.pixelSize: 15
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: button.clicked() }
}
