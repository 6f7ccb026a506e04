#pragma once

#include "app/recorder/FoundLocator.h"
#include "app/screens/ScreenReader.h"

#include <QPointer>

#include <functional>
#include <optional>

class AppDelegate;
class WebView;

// Names what lies under a point of the simulated screen as the recorder would: a native element by
// its locator, an element of a page (asked of the page itself) by its selector. Pick mode, checks
// and the automation endpoint's locatorAt all ask here, so that they name what a recording names.
class LocatorFinder {
public:
    using Answer = std::function<void(std::optional<FoundLocator>)>;

    explicit LocatorFinder(AppDelegate *delegate);

    // The answer comes later for a page (its script runs asynchronously), at once otherwise; none
    // when nothing is there.
    void find(const QPointF &screenPoint, Answer answer);

    // The page script that reports clicks, typing and choices and describes points.
    static const QString &pageScript();
    // Puts the page script into every page loaded from now on (on either engine).
    static void installInPages();

private:
    WebView *webViewOf(const QQuickItem *item) const;
    void findInPage(WebView *view, const QRectF &viewRect, const QPointF &screenPoint, Answer answer);

    QPointer<AppDelegate> delegate_;
    ScreenReader reader_;
};
