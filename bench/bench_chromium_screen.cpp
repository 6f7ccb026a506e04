// The Chromium engine's page on the screen, as the window shows it: a tap to the first frame drawn in
// the window that shows the page's change (median; budget 50 ms), and the frames a second the window
// gets of a page that animates every frame (budget at least 50). One page view in a window of the
// phone's size, its item placed as in the page stack; the tap a mouse press and release through the
// window, which WebTouchInput makes a finger's, as the window's own mouse is.
// LUMO_BENCH_SHORT=1: 5 taps and 1 s of animation (bench/BenchRun.h).
#include "../tests/support/TestApplication.h"
#include "BenchRun.h"
#include "core/ChromiumPageItem.h"
#include "core/ChromiumWebView.h"
#include "core/WebTouchInput.h"
#include "platform/chromium/ChromiumBrowser.h"
#include "platform/storage/ApplicationFolders.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each press turns the page red or blue; a box moves on every animation frame of the second part.
const QString page = QStringLiteral(R"(<!doctype html>
<meta name="viewport" content="width=device-width">
<style>html, body { margin: 0; height: 100%; background: rgb(0, 0, 255); }
#box { position: absolute; width: 40px; height: 40px; background: #0a0; top: 20px; }</style>
<div id="box"></div>
<script>
let red = false;
document.addEventListener('pointerdown', () => {
  red = !red;
  document.body.style.background = red ? 'rgb(255, 0, 0)' : 'rgb(0, 0, 255)';
});
window.animate = () => {
  const box = document.getElementById('box');
  const step = time => { box.style.left = (time / 5 % 300) + 'px'; requestAnimationFrame(step); };
  requestAnimationFrame(step);
};
</script>)");

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void press(QQuickWindow &window, QEvent::Type type, const QPointF &point) {
    QMouseEvent event(type, point, point, window.mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

int main(int argc, char **argv) {
    TestApplication::prepare();
    QGuiApplication app(argc, argv);
    TestApplication::setUp();
    QString error;
    ChromiumBrowser *browser = ChromiumBrowser::start(ApplicationFolders::homeDir(), &error);
    if (!browser || !waitFor([browser] { return browser->isStarted() || browser->hasFailed(); }, 30000) ||
        browser->hasFailed()) {
        std::fprintf(stderr, "Chromium did not start: %s\n", qPrintable(error));
        BenchRun::missed("the browser's start");
        return BenchRun::exitCode();
    }

    QQuickWindow window;
    window.resize(375, 647);
    WebTouchInput::install(&window);
    ChromiumWebView view(browser->client());
    bool loaded = false;
    QObject::connect(&view, &WebView::loadFinished,
                     [&loaded](const QUrl &, bool ok, const QString &) { loaded = ok; });
    auto *item = qobject_cast<ChromiumPageItem *>(view.item());
    item->setParentItem(window.contentItem());
    int framesSwapped = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&framesSwapped] { ++framesSwapped; });
    window.show();
    view.loadHtml(page, QUrl());
    const QPoint centre(187, 400);
    const auto shows = [item, centre](QRgb colour) {
        const QImage &frame = item->frame();
        if (frame.isNull())
            return false;
        const QPoint pixel(centre.x() * frame.width() / 375, centre.y() * frame.height() / 647);
        const QRgb seen = frame.pixel(pixel);
        return qAbs(qRed(seen) - qRed(colour)) < 40 && qAbs(qBlue(seen) - qBlue(colour)) < 40;
    };
    if (!waitFor([&] { return loaded && shows(qRgb(0, 0, 255)); }, 30000)) {
        BenchRun::missed("the page's first frame");
        return BenchRun::exitCode();
    }

    // A tap, then the first frame swapped after the item has the frame that shows it.
    const int taps = BenchRun::count(40, 5);
    std::vector<double> tapMs;
    for (int tap = 0; tap < taps; ++tap) {
        const QRgb expected = tap % 2 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        waitFor([] { return false; }, 150);
        QElapsedTimer timer;
        timer.start();
        press(window, QEvent::MouseButtonPress, centre);
        press(window, QEvent::MouseButtonRelease, centre);
        if (!waitFor([&] { return shows(expected); }, 5000)) {
            BenchRun::missed("a tap's frame");
            return BenchRun::exitCode();
        }
        const int swapped = framesSwapped;
        if (!waitFor([&] { return framesSwapped > swapped; }, 5000)) {
            BenchRun::missed("a tap's frame in the window");
            return BenchRun::exitCode();
        }
        tapMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // The animation: the page's frames handed to the window, and the window's frames, over a while.
    view.evaluateScript(QStringLiteral("window.animate()"));
    waitFor([] { return false; }, 500);
    const int seconds = BenchRun::isShort() ? 1 : 5;
    int framesShown = 0;
    const QMetaObject::Connection counting =
        QObject::connect(item, &ChromiumPageItem::frameShown, [&framesShown] { ++framesShown; });
    const int swappedBefore = framesSwapped;
    QElapsedTimer timer;
    timer.start();
    waitFor([] { return false; }, seconds * 1000);
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(counting);
    const double pageFps = framesShown / elapsed;
    const double windowFps = (framesSwapped - swappedBefore) / elapsed;
    const QImage frame = item->frame();

    std::printf("tap to the change on the screen, median of %d, ms   %8.1f   budget <= 50\n", taps,
                median(tapMs));
    std::printf("tap to the change, fastest / slowest, ms             %8.1f / %.1f\n",
                *std::min_element(tapMs.begin(), tapMs.end()), *std::max_element(tapMs.begin(), tapMs.end()));
    std::printf("animation, the page's frames a second               %8.1f   budget >= 50\n", pageFps);
    std::printf("animation, the window's frames a second             %8.1f   budget >= 50\n", windowFps);
    std::printf("frames as the window draws them, pixels              %d x %d\n", frame.width(),
                frame.height());
    return BenchRun::exitCode(median(tapMs) <= 50 && pageFps >= 50 && windowFps >= 50);
}
