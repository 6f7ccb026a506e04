import QtQuick

// The message bar over the status bar; it shows what its model holds.
Rectangle {
    Accessible.role: Accessible.StatusBar
    Accessible.name: message ? message.text : ""
    property QtObject message
    height: 20
    visible: message !== null && message.shown
    color: "black"
    Text {
        objectName: "statusBarMessageText"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: "#d3d3d3"
        font.pixelSize: 12
        text: parent.message ? parent.message.text : ""
    }
}
