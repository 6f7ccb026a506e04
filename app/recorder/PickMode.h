#pragma once

#include "app/recorder/LocatorFinder.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>
#include <optional>

class AppDelegate;
class QQuickItem;

// Ctrl+Shift+L turns pick mode on and off: the element under the pointer (native or in a page) is
// outlined with the locator the recorder writes for it; a click copies that locator to the
// clipboard and the log instead of acting.
class PickMode : public QObject {
    Q_OBJECT
public:
    explicit PickMode(AppDelegate *delegate);
    ~PickMode() override;

    bool isOn() const { return outline_ != nullptr; }
    void toggle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointAt(const QPointF &screenPoint);
    void look();
    void show(const std::optional<FoundLocator> &found);
    void copy();

    QPointer<AppDelegate> delegate_;
    LocatorFinder finder_;
    QPointer<QQuickItem> outline_;
    std::optional<FoundLocator> shown_;
    QPointF pointer_;
    bool looking_ = false;
    bool pointerMoved_ = false;
    bool copyPending_ = false;
};
