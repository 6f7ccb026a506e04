import QtQuick
import Lumo.Views

// The panel every wheel picker shows: a veil, black at 50 %, over its host (a tap on it is
// outsideTapped), and the 208 high container: a 44 high toolbar with "取消", the title and "确定"
// as bordered buttons, over a white wheel area whose wheels (162 high, rows of a fifth of that)
// share its width and rest in one selection band across it. The container lies along the bottom
// as wide as the host, or is a 320 wide box in the middle when centred. Every place is bound to
// the host's size, so the panel follows the screen when it turns; a slide lowers the container
// from its place by a share of the way out (lowered: 0 at rest, 1 out of sight).
Item {
    id: panel
    property bool centred: false
    property string title
    property real lowered: 0
    property int slideInMs: 0
    property int slideOutMs: 0
    property bool leaving: false
    // Object names of its parts, for the screen that uses it.
    property string containerName
    property string veilName
    property string cancelName
    property string doneName
    default property alias wheels: wheelRow.data
    readonly property real wheelAreaWidth: container.width
    signal cancelClicked()
    signal doneClicked()
    signal outsideTapped()
    signal slidIn()
    signal slidOut()

    function slideIn() {
        slide.duration = panel.slideInMs
        slide.to = 0
        slide.start()
    }
    function slideOut() {
        panel.leaving = true
        slide.duration = panel.slideOutMs
        slide.to = 1
        slide.start()
    }

    readonly property real wheelHeight: 162

    Rectangle {
        objectName: panel.veilName
        anchors.fill: parent
        color: "black"
        opacity: 0.5 * (1 - panel.lowered)
        MouseArea { anchors.fill: parent; enabled: !panel.leaving; onClicked: panel.outsideTapped() }
    }

    Item {
        id: container
        objectName: panel.containerName
        readonly property real restingY: panel.centred ? (panel.height - height) / 2 : panel.height - height
        width: panel.centred ? Math.min(320, panel.width) : panel.width
        height: 208
        x: (panel.width - width) / 2
        y: restingY + panel.lowered * (panel.height - restingY)
        // Taps on the panel never reach the veil.
        MouseArea { anchors.fill: parent }

        Rectangle {
            id: toolbar
            width: parent.width
            height: 44
            color: "#f7f7f7"
            Rectangle { width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
            BarButton { objectName: panel.cancelName; x: 8; title: "取消"; onTapped: panel.cancelClicked() }
            Text {
                anchors.centerIn: parent
                width: parent.width - 2 * 76
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: panel.title
                font.pixelSize: 16
            }
            BarButton {
                objectName: panel.doneName
                x: parent.width - width - 8
                title: "确定"
                onTapped: panel.doneClicked()
            }
        }

        // White down to the container's bottom edge: the wheels (162) leave 2 points below them.
        Rectangle {
            objectName: "pickerWheelArea"
            y: toolbar.height
            width: parent.width
            height: container.height - toolbar.height
            color: "white"
            clip: true
            Row {
                id: wheelRow
                anchors.horizontalCenter: parent.horizontalCenter
                height: panel.wheelHeight
            }
            // The selection band: the row each wheel has chosen rests between its lines.
            Rectangle { y: panel.wheelHeight * 2 / 5; width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
            Rectangle { y: panel.wheelHeight * 3 / 5 - height; width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
        }
    }

    NumberAnimation {
        id: slide
        target: panel
        property: "lowered"
        easing.type: Easing.InOutQuad
        onFinished: panel.lowered >= 1 ? panel.slidOut() : panel.slidIn()
    }

    component BarButton: Rectangle {
        property string title
        signal tapped()
        y: 8
        width: 60
        height: 28
        radius: 6
        color: area.pressed ? "#d6e8ff" : "white"
        border.color: "#007aff"
        Text { anchors.centerIn: parent; text: parent.title; color: "#007aff"; font.pixelSize: 16 }
        MouseArea { id: area; anchors.fill: parent; onClicked: parent.tapped() }
    }
}
