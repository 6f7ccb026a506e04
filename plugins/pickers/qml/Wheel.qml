import QtQuick
import Lumo.Pickers

// One wheel: its rows, each as high as a fifth of the wheel and as wide as the wheel, centred, the
// row at `position` on the selection line across the middle (the panel draws the band around it);
// rows fade away from the line.
WheelItem {
    id: wheel
    property real fontSize: 20

    Repeater {
        model: wheel.rows
        delegate: Text {
            required property string modelData
            required property int index
            readonly property real offset: index - wheel.position
            objectName: wheel.objectName + "Row" + index
            visible: Math.abs(offset) < wheel.visibleItemCount / 2 + 1
            x: 0
            y: (wheel.height - wheel.rowHeight) / 2 + offset * wheel.rowHeight
            width: wheel.width
            height: wheel.rowHeight
            text: modelData
            font.pixelSize: wheel.fontSize
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 1.0 - Math.abs(offset) / (wheel.visibleItemCount / 2 + 0.5)
        }
    }
}
