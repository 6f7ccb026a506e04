import QtQuick
import Lumo.Pickers
import Lumo.Views

// One wheel: its rows, each as high as a fifth of the wheel and as wide as the wheel, centred, the
// row at `position` on the selection line across the middle; rows fade away from the line.
WheelItem {
    id: wheel
    property real fontSize: 18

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

    // The selection line: the band the chosen row rests in.
    Rectangle { y: (wheel.height - wheel.rowHeight) / 2; width: wheel.width; height: ScreenScale.hairline; color: "#d1d1d6" }
    Rectangle { y: (wheel.height + wheel.rowHeight) / 2 - height; width: wheel.width; height: ScreenScale.hairline; color: "#d1d1d6" }
}
