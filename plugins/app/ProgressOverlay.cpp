/*
 * Keeps the overlay's settings in C++ and pushes them to a QML item that draws them. A change to
 * text, spinner or geometry recomputes the whole layout, as does a resize of the item. show and
 * hide only flip the "shown" property; the item signals back when its fade ends, and only then is
 * the overlay settled or gone. ShownScreens is told at both the start and the end of each change.
 */
#include "plugins/app/ProgressOverlay.h"

#include "platform/views/QuickEngine.h"
#include "platform/views/ShownScreens.h"

#include <QFont>
#include <QFontMetricsF>

namespace {

QFont boldFont(int pixelSize) {
    QFont font;
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

QSizeF oneLineSize(const QString &text) {
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(boldFont(ProgressOverlay::labelFontSize));
    // Rounded up so that a fraction does not cut the text: an advance of 83.2 becomes 84.
    return {std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height())};
}

QSizeF wrappedSize(const QString &text, qreal maxWidth) {
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(boldFont(ProgressOverlay::detailsFontSize));
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, maxWidth, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, text);
    return {std::ceil(bounds.width()), std::ceil(bounds.height())};
}

QVariant rectValue(const QRectF &rect) {
    return QVariant::fromValue(rect);
}

} // namespace

ProgressOverlay *ProgressOverlay::create(QQuickItem *view) {
    if (!view)
        return nullptr;
    QQuickItem *item =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/plugins/app/qml/ProgressOverlay.qml")), view,
                            {{QStringLiteral("labelFontSize"), labelFontSize},
                             {QStringLiteral("detailsFontSize"), detailsFontSize},
                             {QStringLiteral("fadeMs"), fadeMs}});
    if (!item)
        return nullptr;
    auto *overlay = new ProgressOverlay(item);
    // The view owns the overlay and the overlay owns the item, so deleting either owner also
    // clears what hangs below it.
    overlay->setParent(view);
    item->setParent(overlay);
    QuickEngine::fillParent(item);
    connect(item, &QQuickItem::widthChanged, overlay, &ProgressOverlay::relayout);
    connect(item, &QQuickItem::heightChanged, overlay, &ProgressOverlay::relayout);
    connect(item, SIGNAL(fadedOut()), overlay, SLOT(fadedOut()));
    connect(item, SIGNAL(fadedIn()), overlay, SLOT(fadedIn()));
    overlay->bringToFront();
    // The item was sized before the size signals were connected, so the first layout has to be
    // asked for.
    overlay->relayout();
    return overlay;
}

ProgressOverlay::ProgressOverlay(QQuickItem *item) : item_(item) {
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &ProgressOverlay::hide);
}

void ProgressOverlay::setLabel(const QString &text) {
    label_ = text;
    relayout();
}

void ProgressOverlay::setDetails(const QString &text) {
    details_ = text;
    relayout();
}

void ProgressOverlay::setSpinnerShown(bool shown) {
    spinnerShown_ = shown;
    relayout();
}

void ProgressOverlay::setMargin(qreal margin) {
    margin_ = margin;
    relayout();
}

void ProgressOverlay::setYOffset(qreal offset) {
    yOffset_ = offset;
    relayout();
}

void ProgressOverlay::setSquare(bool square) {
    square_ = square;
    relayout();
}

void ProgressOverlay::setBlocking(bool blocking) {
    blocking_ = blocking;
    if (item_)
        item_->setProperty("blocking", blocking);
}

void ProgressOverlay::bringToFront() {
    if (!item_ || !item_->parentItem())
        return;
    // Starting from 0 keeps the overlay at 1 or higher even when its siblings have negative z.
    // Siblings at 0 and 3 put it at 4.
    qreal top = 0;
    for (QQuickItem *sibling : item_->parentItem()->childItems())
        if (sibling != item_)
            top = std::max(top, sibling->z());
    item_->setZ(top + 1);
}

// Told to the shown screens, so that whoever waits for an overlay hears of it.
void ProgressOverlay::show() {
    // A hide still pending from hideAfter would otherwise close the overlay that is being shown
    // again.
    hideTimer_.stop();
    if (!item_)
        return;
    item_->setProperty("shown", true);
    ShownScreens::instance().show(
        item_, [this] { hide(); }, true);
}

void ProgressOverlay::hide() {
    hideTimer_.stop();
    if (!item_)
        return;
    // Only starts the fade. hidden() and any removal wait for fadedOut.
    item_->setProperty("shown", false);
    ShownScreens::instance().close(item_, false);
}

void ProgressOverlay::hideAfter(int delayMs) {
    // Starting a running timer restarts it, so the latest delay counts.
    hideTimer_.start(delayMs);
}

bool ProgressOverlay::isShown() const {
    return item_ && item_->property("shown").toBool();
}

void ProgressOverlay::fadedIn() {
    ShownScreens::instance().settle(item_);
}

void ProgressOverlay::fadedOut() {
    ShownScreens::instance().gone(item_);
    emit hidden();
    if (removedWhenHidden_) {
        if (item_)
            item_->setParentItem(nullptr);
        // This slot runs inside a signal of the item, which the overlay owns. Deleting directly
        // would destroy the sender during its own call.
        deleteLater();
    }
}

void ProgressOverlay::relayout() {
    if (!item_)
        return;
    ProgressOverlayLayout::Input input;
    input.overlaySize = item_->size();
    input.spinnerSize = spinnerShown_ ? QSizeF(spinnerSide, spinnerSide) : QSizeF();
    input.labelSize = oneLineSize(label_);
    // Passed as a function because the wrapped height depends on the widest line allowed, which
    // compute works out itself.
    input.detailsSize = [details = details_](qreal maxWidth) { return wrappedSize(details, maxWidth); };
    input.margin = margin_;
    input.yOffset = yOffset_;
    input.square = square_;
    layout_ = ProgressOverlayLayout::compute(input);
    item_->setProperty("label", label_);
    item_->setProperty("details", details_);
    item_->setProperty("boxRect", rectValue(layout_.box));
    item_->setProperty("spinnerRect", rectValue(layout_.spinner));
    item_->setProperty("labelRect", rectValue(layout_.label));
    item_->setProperty("detailsRect", rectValue(layout_.details));
}
