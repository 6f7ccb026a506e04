/*
 * Asks Chromium for a page's frames and turns each one into an image for the sink. The running
 * flag and the last size decide whether a call sends anything, so start and stop may be repeated
 * freely.
 */
#include "core/ChromiumScreencast.h"

#include <QBuffer>
#include <QImageReader>
#include <QtMath>

void ChromiumScreencast::start(const QSize &pixels) {
    if (running_ && pixels == pixels_)
        return;
    pixels_ = pixels;
    running_ = true;
    command_(QStringLiteral("Page.startScreencast"), {{QStringLiteral("format"), QStringLiteral("jpeg")},
                                                      {QStringLiteral("quality"), quality},
                                                      {QStringLiteral("maxWidth"), pixels.width()},
                                                      {QStringLiteral("maxHeight"), pixels.height()},
                                                      {QStringLiteral("everyNthFrame"), 1}});
}

void ChromiumScreencast::setShownScale(qreal pixelsPerPoint) {
    if (qFuzzyCompare(pixelsPerPoint, shownScale_))
        return;
    shownScale_ = pixelsPerPoint;
    // Does nothing while stopped, so a scale set before the first start sends no command.
    restart();
}

// Stopped and started: a screencast asked for again while it runs sends no frame until the page
// changes.
void ChromiumScreencast::restart() {
    if (!running_)
        return;
    // Stopping clears the running flag; without that, start would see the same size and return
    // early.
    stop();
    start(pixels_);
}

void ChromiumScreencast::stop() {
    if (!running_)
        return;
    running_ = false;
    command_(QStringLiteral("Page.stopScreencast"), {});
}

// The frame's place: the page's viewport, in its device-independent pixels (the view's points),
// below any offset the browser reports for its own bars.
void ChromiumScreencast::frameReceived(const QJsonObject &params) {
    // Acknowledged even when stopped, as a frame may still be under way then, and Chromium holds
    // back further frames while earlier ones are unacknowledged.
    command_(QStringLiteral("Page.screencastFrameAck"),
             {{QStringLiteral("sessionId"), params.value(QStringLiteral("sessionId")).toInt()}});
    if (!running_)
        return;
    const QJsonObject metadata = params.value(QStringLiteral("metadata")).toObject();
    QByteArray data = QByteArray::fromBase64(params.value(QStringLiteral("data")).toString().toLatin1());
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "jpeg");
    const QSize full = reader.size();
    const QRectF area(0, metadata.value(QStringLiteral("offsetTop")).toDouble(),
                      metadata.value(QStringLiteral("deviceWidth")).toDouble(full.width()),
                      metadata.value(QStringLiteral("deviceHeight")).toDouble(full.height()));
    // For an area of 400 by 800 points at scale 2, shown is 800 by 1600: a frame of 1200 by 2400
    // is decoded down to that, one of 800 by 1600 is decoded whole.
    const QSize shown(qCeil(area.width() * shownScale_), qCeil(area.height() * shownScale_));
    if (shownScale_ > 0 && shown.width() < full.width() && shown.height() < full.height())
        reader.setScaledSize(shown);
    const QImage frame = reader.read();
    // A frame that cannot be decoded is dropped and the sink keeps the one before.
    if (frame.isNull())
        return;
    sink_(frame, area);
}
