import QtQuick

// The string wheel panel: the picker panel with one wheel of texts as wide as the panel, its title
// between the buttons; up in 0.3 s, down in 0.2 s.
PickerPanel {
    id: root
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title || "stringWheelView"
    property var rows: []
    property int startRow: 0
    lowered: 1
    slideInMs: 300
    slideOutMs: 200
    containerName: "stringWheelPanel"
    veilName: "stringWheelDim"
    cancelName: "stringWheelCancel"
    doneName: "stringWheelDone"
    // The row shown, as confirmed.
    signal doneTapped(int row)
    signal dismissRequested()
    onDoneClicked: doneTapped(wheel.currentIndex)
    onCancelClicked: dismissRequested()
    onOutsideTapped: dismissRequested()

    Wheel {
        id: wheel
        objectName: "stringWheel"
        width: root.wheelAreaWidth
        height: root.wheelHeight
        rows: root.rows
        Component.onCompleted: currentIndex = root.startRow
    }
}
