import QtQuick

// Pick mode's outline around the element under the pointer, with the locator the recorder writes
// for it beneath (or above, near the bottom).
Item {
    id: outline
    property rect target
    property string label
    z: 1000000

    Rectangle {
        x: outline.target.x
        y: outline.target.y
        width: outline.target.width
        height: outline.target.height
        color: "#1a3d7eff"
        border.color: "#3d7eff"
        border.width: 2
    }
    Rectangle {
        readonly property real below: outline.target.y + outline.target.height + 4
        x: Math.max(0, Math.min(outline.target.x, outline.width - width))
        y: below + height <= outline.height ? below : Math.max(0, outline.target.y - height - 4)
        width: Math.min(tip.implicitWidth + 12, outline.width)
        height: tip.implicitHeight + 8
        radius: 4
        color: "#e6202020"
        Text {
            id: tip
            anchors.centerIn: parent
            width: Math.min(implicitWidth, outline.width - 12)
            elide: Text.ElideRight
            text: outline.label
            color: "white"
            font.pixelSize: 12
        }
    }
}
