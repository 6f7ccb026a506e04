import QtQuick
import QtQuick.Controls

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
    signal slidOut()

    function setWheel(wheel, rows, selected) {
        const tumbler = [years, months, days][wheel]
        if (tumbler.count !== rows.length)
            tumbler.model = rows
        tumbler.currentIndex = selected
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
        Rectangle { y: 43; width: parent.width; height: 1; color: "#e5e5ea" }

        Row {
            y: 44
            width: parent.width
            height: parent.height - 44
            clip: true
            Wheel { id: years; objectName: "dateWheelYears"; wheel: 0; width: 140 }
            Wheel { id: months; objectName: "dateWheelMonths"; wheel: 1; width: 90 }
            Wheel { id: days; objectName: "dateWheelDays"; wheel: 2; width: panel.width - 230 }
        }
    }

    NumberAnimation {
        id: slide
        target: panel
        property: "y"
        duration: 400
        easing.type: Easing.InOutQuad
        onFinished: if (to >= root.height) root.slidOut()
    }

    component HeaderButton: Item {
        property string title
        signal tapped()
        width: 40
        height: 44
        Text { anchors.centerIn: parent; text: parent.title; color: "#007aff"; font.pixelSize: 16 }
        MouseArea { anchors.fill: parent; onClicked: parent.tapped() }
    }

    component Wheel: Tumbler {
        id: tumbler
        property int wheel
        height: parent.height
        wrap: false
        visibleItemCount: 5
        model: []
        delegate: Text {
            required property var modelData
            required property int index
            text: modelData
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (tumbler.visibleItemCount / 2 + 0.5)
        }
        onMovingChanged: if (!moving) root.wheelSettled(wheel, currentIndex)
    }
}
