import QtQuick
import Lumo.Views

// The date wheel panel: 260 high along the bottom (header 44, then year, month and day wheels of
// 140, 90 and the rest), a transparent layer above it, sliding up and down over 0.4 s.
Item {
    id: root
    Accessible.role: Accessible.Dialog
    Accessible.name: "dateWheelView"
    signal doneClicked(var rows)
    signal cancelClicked()
    signal outsideTapped()
    signal wheelSettled(int wheel, int row)
    signal slidIn()
    signal slidOut()

    function setWheel(wheel, rows, selected) {
        const shown = [years, months, days][wheel]
        shown.rows = rows
        // A wheel still turning reports its own row when it comes to rest.
        if (!shown.moving)
            shown.currentIndex = selected
    }
    function slideIn() {
        slide.to = root.height - panel.height
        slide.start()
    }
    function slideOut() {
        outside.enabled = false
        slide.to = root.height
        slide.start()
    }

    MouseArea {
        id: outside
        objectName: "dateWheelOutside"
        width: parent.width
        height: panel.y
        onClicked: root.outsideTapped()
    }

    Rectangle {
        id: panel
        objectName: "dateWheelPanel"
        width: parent.width
        height: 260
        y: root.height
        color: "white"
        MouseArea { anchors.fill: parent }

        HeaderButton { objectName: "dateWheelCancel"; x: 15; title: "取消"; onTapped: root.cancelClicked() }
        HeaderButton {
            objectName: "dateWheelDone"
            x: parent.width - width - 15
            title: "确定"
            onTapped: root.doneClicked([years.currentIndex, months.currentIndex, days.currentIndex])
        }
        Rectangle { y: 44 - height; width: parent.width; height: ScreenScale.hairline; color: "#e5e5ea" }

        Row {
            y: 44
            width: parent.width
            height: parent.height - 44
            clip: true
            DateWheel { id: years; objectName: "dateWheelYears"; wheelIndex: 0; width: 140 }
            DateWheel { id: months; objectName: "dateWheelMonths"; wheelIndex: 1; width: 90 }
            DateWheel { id: days; objectName: "dateWheelDays"; wheelIndex: 2; width: panel.width - 230 }
        }
    }

    NumberAnimation {
        id: slide
        target: panel
        property: "y"
        duration: 400
        easing.type: Easing.InOutQuad
        onFinished: to >= root.height ? root.slidOut() : root.slidIn()
    }

    component HeaderButton: Item {
        property string title
        signal tapped()
        width: 40
        height: 44
        Text { anchors.centerIn: parent; text: parent.title; color: "#007aff"; font.pixelSize: 16 }
        MouseArea { anchors.fill: parent; onClicked: parent.tapped() }
    }

    component DateWheel: Wheel {
        property int wheelIndex
        height: parent.height
        onMovingChanged: if (!moving) root.wheelSettled(wheelIndex, currentIndex)
    }
}
