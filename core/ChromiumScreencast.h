#pragma once

#include <QImage>
#include <QJsonObject>
#include <QRectF>
#include <QSize>

#include <functional>

// A Chromium page's picture as it changes (Page.startScreencast): each JPEG frame is decoded, handed
// on with the rectangle it covers in the page view's points, and acknowledged so that the next comes.
// The frames come at the browser's own drawing scale, whatever the emulated one (see ChromiumBrowser).
class ChromiumScreencast {
public:
    using Command = std::function<void(const QString &method, const QJsonObject &params)>;
    using FrameSink = std::function<void(const QImage &frame, const QRectF &area)>;

    ChromiumScreencast(Command command, FrameSink sink)
        : command_(std::move(command)), sink_(std::move(sink)) {}

    // Starts, or goes on at a new size: frames no larger than the given pixels.
    void start(const QSize &pixels);
    void stop();
    // Asks again at the same size: a document in a new renderer may start without the screencast.
    void restart();
    bool isRunning() const { return running_; }
    // The window's pixels per point where the page shows: a frame with more is decoded down to them
    // (the JPEG decoder's own scaling, cheaper than decoding it whole and drawing it smaller). A new
    // scale asks for a frame at once: a page at rest sends none of itself.
    void setShownScale(qreal pixelsPerPoint);
    // A Page.screencastFrame event's parameters.
    void frameReceived(const QJsonObject &params);

    // The JPEG quality asked for.
    static constexpr int quality = 85;

private:
    Command command_;
    FrameSink sink_;
    QSize pixels_;
    bool running_ = false;
    qreal shownScale_ = 0;
};
