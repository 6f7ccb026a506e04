#pragma once

#include "platform/views/ViewController.h"

#include <QList>

class QQuickItem;

// A stack of screens with an optional navigation bar; push slides the new screen in from the
// right, pop slides the top one out to the right.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    const QList<ViewControllerPtr> &viewControllers() const { return stack_; }
    ViewController *topViewController() const { return stack_.isEmpty() ? nullptr : stack_.last().get(); }

    void setViewControllers(const QList<ViewControllerPtr> &controllers, bool animated);
    void pushViewController(ViewControllerPtr controller, bool animated);
    // Pops the top screen when there is one below it; returns it (null otherwise).
    ViewControllerPtr popViewController(bool animated);

    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden);

    // The item the pages are shown in (below the bar).
    QQuickItem *contentItem() const { return content_; }

protected:
    NavigationController() = default;
    friend class ViewController;
    QQuickItem *createView() override;

private slots:
    void leftButtonClicked();
    void rightButtonClicked();

private:
    void show(ViewController *controller);
    void updateBar();
    void layoutContent();

    QList<ViewControllerPtr> stack_;
    QQuickItem *bar_ = nullptr;
    QQuickItem *content_ = nullptr;
    bool navigationBarHidden_ = false;
};
