import QtQuick
import Lumo.Views

// The string wheel panel: the window dimmed to 20 %, a white panel 244 high at the bottom with a
// 44.5 bar ("取消", title, "确定") over a 200 high wheel; up in 0.3 s, down in 0.2 s.
Item {
    id: root
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title || "stringWheelView"
    property string title
    property var rows: []
    property int startRow: 0
    signal doneClicked(int row)
    signal dismissRequested()
    signal slidIn()
    signal slidOut()

    function slideIn() {
        slide.duration = 300
        slide.to = root.height - panel.height
        slide.start()
    }
    function slideOut() {
        dim.enabled = false
        slide.duration = 200
        slide.to = root.height
        slide.start()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.2
        MouseArea { id: dim; objectName: "stringWheelDim"; anchors.fill: parent; onClicked: root.dismissRequested() }
    }

    Rectangle {
        id: panel
        objectName: "stringWheelPanel"
        width: parent.width
        height: 244
        y: root.height
        color: "white"
        MouseArea { anchors.fill: parent }

        Item {
            id: bar
            width: parent.width
            height: 44.5
            BarButton { objectName: "stringWheelCancel"; x: 5; title: "取消"; onTapped: root.dismissRequested() }
            Text {
                anchors.centerIn: parent
                width: parent.width - 2 * 70
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: root.title
                font.pixelSize: 16
            }
            BarButton {
                objectName: "stringWheelDone"
                x: parent.width - width - 5
                title: "确定"
                onTapped: root.doneClicked(wheel.currentIndex)
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
        }

        Wheel {
            id: wheel
            objectName: "stringWheel"
            y: bar.height
            width: parent.width
            height: 200
            rows: root.rows
            Component.onCompleted: currentIndex = root.startRow
        }
    }

    NumberAnimation {
        id: slide
        target: panel
        property: "y"
        easing.type: Easing.InOutQuad
        onFinished: to >= root.height ? root.slidOut() : root.slidIn()
    }

    component BarButton: Rectangle {
        property string title
        signal tapped()
        y: 8
        width: 60
        height: 28
        radius: 6
        color: "#007aff"
        Text { anchors.centerIn: parent; text: parent.title; color: "white"; font.pixelSize: 15 }
        MouseArea { anchors.fill: parent; onClicked: parent.tapped() }
    }
}
