import QtQuick
import Lumo.Views

// The bar along the top of a navigation controller: a title and up to two text buttons.
Rectangle {
    id: bar
    property string title
    property string leftTitle
    property string rightTitle
    signal leftClicked()
    signal rightClicked()
    height: 44
    color: "#f7f7f7"

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
    Text {
        anchors.centerIn: parent
        text: bar.title
        font.pixelSize: 17
        font.bold: true
        elide: Text.ElideRight
        width: Math.min(implicitWidth, parent.width - 160)
        horizontalAlignment: Text.AlignHCenter
    }
    Text {
        objectName: "leftButton"
        visible: bar.leftTitle.length > 0
        anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter
        text: bar.leftTitle; color: "#007aff"; font.pixelSize: 17
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: bar.leftClicked() }
    }
    Text {
        objectName: "rightButton"
        visible: bar.rightTitle.length > 0
        anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter
        text: bar.rightTitle; color: "#007aff"; font.pixelSize: 17
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: bar.rightClicked() }
    }
}
