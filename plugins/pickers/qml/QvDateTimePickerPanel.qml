import QtQuick

// The date-time wheel picker's panel: the picker panel over the host view, one wheel per
// component, each taking its share of the container's width.
PickerPanel {
    id: panel
    Accessible.role: Accessible.Dialog
    Accessible.name: "dateTimePicker"
    property var wheelShares: []
    containerName: "pickerContainer"
    veilName: "pickerDim"
    cancelName: "pickerCancel"
    doneName: "pickerDone"
    signal wheelSettled(int wheel, int row)
    // The rows shown on each wheel, as confirmed.
    signal doneTapped(var rows)
    onDoneClicked: doneTapped(chosenRows())
    onOutsideTapped: cancelClicked()

    function setWheel(wheel, rows, selected) {
        const shown = wheels.itemAt(wheel)
        shown.rows = rows
        // A wheel still turning reports its own row when it comes to rest.
        if (!shown.moving)
            shown.currentIndex = selected
    }
    function chosenRows() {
        const rows = []
        for (let i = 0; i < wheels.count; ++i)
            rows.push(wheels.itemAt(i).currentIndex)
        return rows
    }

    Repeater {
        id: wheels
        model: panel.wheelShares
        delegate: Wheel {
            required property int index
            required property real modelData
            objectName: "pickerWheel" + index
            width: panel.wheelAreaWidth * modelData
            height: panel.wheelHeight
            onMovingChanged: if (!moving) panel.wheelSettled(index, currentIndex)
        }
    }
}
