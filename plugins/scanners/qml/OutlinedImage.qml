import QtQuick

// An image with a thin dark outline around its shape, so that a light mark stays visible on a
// light camera picture. The outline is the image's own shape, grown and darkened, under it.
Item {
    id: outlined
    property string source: ""
    property real outline: 1.5
    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight

    Canvas {
        id: halo
        readonly property int reach: Math.ceil(outlined.outline)
        anchors.fill: parent
        anchors.margins: -reach
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (outlined.source === "" || !isImageLoaded(outlined.source))
                return
            var w = width - 2 * reach
            var h = height - 2 * reach
            for (var dx = -1; dx <= 1; ++dx)
                for (var dy = -1; dy <= 1; ++dy)
                    ctx.drawImage(outlined.source, reach + dx * outlined.outline, reach + dy * outlined.outline, w, h)
            ctx.globalCompositeOperation = "source-in"
            ctx.fillStyle = Qt.rgba(0, 0, 0, 0.65)
            ctx.fillRect(0, 0, width, height)
        }
        onImageLoaded: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Component.onCompleted: if (outlined.source !== "") loadImage(outlined.source)
        Connections {
            target: outlined
            function onSourceChanged() {
                if (outlined.source !== "" && !halo.isImageLoaded(outlined.source))
                    halo.loadImage(outlined.source)
                halo.requestPaint()
            }
        }
    }

    Image {
        id: image
        anchors.fill: parent
        source: outlined.source
    }
}
