#include "core/ChromiumPageSurface.h"

#include "core/ChromiumDeviceMetrics.h"
#include "core/ChromiumPageItem.h"
#include "platform/chromium/ChromiumBrowser.h"
#include "platform/storage/BuiltInText.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/ScreenScale.h"

#include <QQuickWindow>

const QString &ChromiumPageSurface::documentScript() {
    static const QString script = BuiltInText::read(QStringLiteral(":/lumo/core/js/turn.js"));
    return script;
}

ChromiumPageSurface::ChromiumPageSurface(Command command)
    : command_(std::move(command)),
      item_(new ChromiumPageItem(
          [this](const QString &method, const QJsonObject &params) { send(method, params); })),
      screencast_([this](const QString &method, const QJsonObject &params) { send(method, params); },
                  [this](const QImage &frame, const QRectF &area) {
                      if (item_)
                          item_->showFrame(frame, area);
                  }),
      metrics_(ChromiumDeviceMetrics::forView({})) {
    changed_.setSingleShot(true);
    changed_.setInterval(0);
    connect(&changed_, &QTimer::timeout, this, &ChromiumPageSurface::follow);
    const auto changed = [this] { changed_.start(); };
    connect(item_, &QQuickItem::widthChanged, this, changed);
    connect(item_, &QQuickItem::heightChanged, this, changed);
    connect(item_, &QQuickItem::visibleChanged, this, changed);
    connect(item_, &QQuickItem::windowChanged, this, changed);
    if (DeviceScreen *screen = DeviceScreen::main())
        connect(screen, &DeviceScreen::orientationChanged, this, changed);
    connect(&ScreenScale::instance(), &ScreenScale::changed, this, changed);
}

ChromiumPageSurface::~ChromiumPageSurface() {
    delete item_.data();
}

QQuickItem *ChromiumPageSurface::item() const {
    return item_;
}

bool ChromiumPageSurface::eventReceived(const QString &method, const QJsonObject &params) {
    if (method == QLatin1String("Page.screencastFrame")) {
        screencast_.frameReceived(params);
        return true;
    }
    if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        if (!frame.contains(QStringLiteral("parentId")) && item_) {
            item_->setAddress(frame.value(QStringLiteral("url")).toString());
            screencast_.restart();
        }
    } else if (method == QLatin1String("Page.loadEventFired") ||
               method == QLatin1String("Page.navigatedWithinDocument")) {
        readTitle();
        // The screencast asked for again at the navigation sent nothing of a document that had not
        // drawn yet, and a page at rest sends nothing of itself: the page stayed blank.
        redrawWhenLaidOut();
    }
    return false;
}

// The page shows while its item does, at the browser's drawing scale; its metrics follow the item.
void ChromiumPageSurface::follow() {
    if (!item_)
        return;
    const QSizeF size = item_->size();
    if (!item_->isVisible() || !item_->window() || size.isEmpty()) {
        screencast_.stop();
        return;
    }
    const QJsonObject metrics = ChromiumDeviceMetrics::forView(size);
    if (metrics != metrics_)
        applyMetrics(metrics);
    screencast_.setShownScale(ScreenScale::instance().zoom() * item_->window()->effectiveDevicePixelRatio());
    screencast_.start((size * ChromiumBrowser::drawingScale).toSize());
}

// A turn in two steps, so that the page hears it as a phone's: the view's new size first, then the
// turned screen (Chromium tells orientationchange before it applies a size given with it). The first
// step's resize may come before the second's orientationchange on a busy machine, so the document's
// script is armed to hold it until then; the steps go once it is.
void ChromiumPageSurface::applyMetrics(const QJsonObject &metrics) {
    const QString orientation = QStringLiteral("screenOrientation");
    const bool turned = metrics.value(orientation) != metrics_.value(orientation);
    QJsonObject resized = metrics_;
    for (const char *name : {"width", "height"})
        resized.insert(QLatin1String(name), metrics.value(QLatin1String(name)));
    metrics_ = metrics;
    if (!turned) {
        send(QStringLiteral("Emulation.setDeviceMetricsOverride"), metrics);
        redrawWhenLaidOut();
        return;
    }
    QPointer<ChromiumPageSurface> self(this);
    command_(QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), QStringLiteral("window.__lumoTurn && window.__lumoTurn.arm()")}},
             [self, resized, metrics](const QJsonObject &, const QString &) {
                 if (!self)
                     return;
                 self->send(QStringLiteral("Emulation.setDeviceMetricsOverride"), resized);
                 self->send(QStringLiteral("Emulation.setDeviceMetricsOverride"), metrics);
                 self->redrawWhenLaidOut();
             });
}

// A screencast asked for before new metrics apply sends nothing of them, and a page at rest nothing
// of itself: it is asked for again once the page has drawn two frames at its new size.
void ChromiumPageSurface::redrawWhenLaidOut() {
    QPointer<ChromiumPageSurface> self(this);
    command_(
        QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"),
          QStringLiteral("new Promise(drawn => requestAnimationFrame(() => requestAnimationFrame(drawn)))")},
         {QStringLiteral("awaitPromise"), true}},
        [self](const QJsonObject &, const QString &) {
            if (self)
                self->screencast_.restart();
        });
}

void ChromiumPageSurface::readTitle() {
    QPointer<ChromiumPageSurface> self(this);
    command_(QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), QStringLiteral("document.title")},
              {QStringLiteral("returnByValue"), true}},
             [self](const QJsonObject &result, const QString &error) {
                 if (self && self->item_ && error.isEmpty())
                     self->item_->setTitle(result.value(QStringLiteral("result"))
                                               .toObject()
                                               .value(QStringLiteral("value"))
                                               .toString());
             });
}
