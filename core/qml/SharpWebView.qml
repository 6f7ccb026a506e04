import QtQuick
import QtWebEngine
import Lumo.Views

// A web view over the whole of an area that draws its page at the window's pixels: it takes the area's
// size times the window's zoom and is scaled back by the zoom, and its engine zoom grows by the same,
// so the engine renders the page at the zoomed size (sharp letters) instead of the window scaling a
// finished picture. The page still sees the area's size in CSS pixels.
WebEngineView {
    id: view
    property Item area: parent
    // The page's own zoom: a page laid out wider than the screen is shown whole by it.
    property real pageZoom: 1
    readonly property real renderScale: ScreenScale.renderScale(ScreenScale.zoom, pageZoom)
    // Whole pixels, so that the engine's picture maps onto the window's one to one; the engine zoom
    // follows the rounding, so that the page's size in CSS pixels stays the area's.
    readonly property size pixels: area ? ScreenScale.pixelSize(area.width, area.height, renderScale)
                                        : Qt.size(0, 0)
    width: pixels.width
    height: pixels.height
    transformOrigin: Item.TopLeft
    scale: 1 / renderScale
    zoomFactor: pageZoom * (area && area.width > 0 ? width / area.width : renderScale)
}
