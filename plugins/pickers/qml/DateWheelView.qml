import QtQuick

// The date wheel panel: the picker panel with year, month and day wheels sharing its width as
// 140, 90 and 145 share a phone's 375 points, sliding up and down over 0.4 s.
PickerPanel {
    id: root
    Accessible.role: Accessible.Dialog
    Accessible.name: "dateWheelView"
    lowered: 1
    slideInMs: 400
    slideOutMs: 400
    containerName: "dateWheelPanel"
    veilName: "dateWheelOutside"
    cancelName: "dateWheelCancel"
    doneName: "dateWheelDone"
    signal wheelSettled(int wheel, int row)
    // The rows shown on each wheel, as confirmed.
    signal doneTapped(var rows)
    onDoneClicked: doneTapped([years.currentIndex, months.currentIndex, days.currentIndex])

    function setWheel(wheel, rows, selected) {
        const shown = [years, months, days][wheel]
        shown.rows = rows
        // A wheel still turning reports its own row when it comes to rest.
        if (!shown.moving)
            shown.currentIndex = selected
    }

    DateWheel { id: years; objectName: "dateWheelYears"; wheelIndex: 0; share: 140 / 375 }
    DateWheel { id: months; objectName: "dateWheelMonths"; wheelIndex: 1; share: 90 / 375 }
    DateWheel { id: days; objectName: "dateWheelDays"; wheelIndex: 2; share: 145 / 375 }

    component DateWheel: Wheel {
        property int wheelIndex
        property real share
        width: root.wheelAreaWidth * share
        height: root.wheelHeight
        onMovingChanged: if (!moving) root.wheelSettled(wheelIndex, currentIndex)
    }
}
