import QtQuick
import Lumo.Views

// The date-time wheel picker's panel: a dim layer over the host view and the 320 x 208 container
// (toolbar 44, wheel 162 on white to the bottom edge) along the bottom, or centred when centred is set.
Item {
    id: panel
    Accessible.role: Accessible.Dialog
    Accessible.name: "dateTimePicker"
    property var wheelShares: []
    property bool centred: false
    signal doneClicked(var rows)
    signal cancelClicked()
    signal wheelSettled(int wheel, int row)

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

    Rectangle {
        objectName: "pickerDim"
        anchors.fill: parent
        color: "black"
        opacity: 0.5
        MouseArea { anchors.fill: parent; onClicked: panel.cancelClicked() }
    }

    Item {
        id: container
        objectName: "pickerContainer"
        width: panel.centred ? 320 : panel.width
        height: 208
        x: (panel.width - width) / 2
        y: panel.centred ? (panel.height - height) / 2 : panel.height - height
        // Taps on the panel never reach the dim layer.
        MouseArea { anchors.fill: parent }

        Rectangle {
            id: toolbar
            width: parent.width
            height: 44
            color: "#f7f7f7"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: ScreenScale.hairline; color: "#c8c7cc" }
            BarButton { objectName: "pickerCancel"; x: 8; title: "取消"; onTapped: panel.cancelClicked() }
            BarButton {
                objectName: "pickerDone"
                x: parent.width - width - 8
                title: "确定"
                onTapped: panel.doneClicked(panel.chosenRows())
            }
        }

        // White down to the container's bottom edge: the wheel (162) leaves 2 points below it.
        Rectangle {
            objectName: "pickerWheelArea"
            y: toolbar.height
            width: parent.width
            height: container.height - toolbar.height
            color: "white"
            clip: true
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                height: 162
                Repeater {
                    id: wheels
                    model: panel.wheelShares
                    delegate: Wheel {
                        required property int index
                        required property real modelData
                        objectName: "pickerWheel" + index
                        width: container.width * modelData
                        height: parent.height
                        fontSize: 20
                        onMovingChanged: if (!moving) panel.wheelSettled(index, currentIndex)
                    }
                }
            }
        }
    }

    component BarButton: Rectangle {
        property string title
        signal tapped()
        y: 7
        width: 56
        height: 30
        radius: 5
        color: "white"
        border.color: "#007aff"
        Text { anchors.centerIn: parent; text: parent.title; color: "#007aff"; font.pixelSize: 16 }
        MouseArea { anchors.fill: parent; onClicked: parent.tapped() }
    }
}
