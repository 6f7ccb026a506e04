/*
 * Keeps a list of controllers and shows their views as children of one content item, with a QML
 * bar above it. Until the view is loaded, push, pop and replace only change the list, and
 * createView later shows what it holds. After that they change the list first, then parent and
 * move the pages. The bar is refilled from whichever controller is then on top, and its clicks run
 * that controller's actions.
 */
#include "platform/views/NavigationController.h"

#include "platform/views/QuickEngine.h"
#include "platform/views/SlideAnimation.h"

#include <QPointer>
#include <QQuickItem>

namespace {
constexpr qreal barHeight = 44;
constexpr qreal coveredShift = 0.3; // the screen below moves by this share of the width
} // namespace

QQuickItem *NavigationController::createView() {
    auto *root = new QQuickItem;
    root->setClip(true);
    content_ = new QQuickItem(root);
    bar_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/NavigationBar.qml")), root);
    if (bar_) {
        // The z of a page counts only among its siblings inside content_, so a deep stack cannot
        // rise over the bar.
        bar_->setZ(10);
        // The signals are declared in QML and have no C++ address, so they are connected by name.
        connect(bar_, SIGNAL(leftClicked()), this, SLOT(leftButtonClicked()));
        connect(bar_, SIGNAL(rightClicked()), this, SLOT(rightButtonClicked()));
    }
    // The first layout comes with the root's first resize. layoutContent() calls view(), which is
    // still unset while this method runs and would start createView() again, so it is not called
    // from here.
    connect(root, &QQuickItem::widthChanged, this, &NavigationController::layoutContent);
    connect(root, &QQuickItem::heightChanged, this, &NavigationController::layoutContent);
    for (const ViewControllerPtr &controller : std::as_const(stack_))
        show(controller.get());
    updateBar();
    return root;
}

void NavigationController::layoutContent() {
    QQuickItem *root = view();
    // With a root 480 high, a visible bar puts the content at y 44 with height 436; a hidden or
    // absent bar gives y 0 and height 480.
    const qreal top = (bar_ && !navigationBarHidden_) ? barHeight : 0;
    if (bar_) {
        bar_->setVisible(!navigationBarHidden_);
        bar_->setWidth(root->width());
    }
    content_->setPosition(QPointF(0, top));
    content_->setSize(QSizeF(root->width(), root->height() - top));
    // Only the size is set, so a page that is sliding keeps its x.
    for (QQuickItem *page : content_->childItems())
        page->setSize(content_->size());
}

void NavigationController::setNavigationBarHidden(bool hidden) {
    navigationBarHidden_ = hidden;
    if (isViewLoaded())
        layoutContent();
}

void NavigationController::show(ViewController *controller) {
    QQuickItem *page = controller->view();
    page->setParentItem(content_);
    page->setSize(content_->size());
    page->setPosition(QPointF(0, 0));
    page->setVisible(true);
}

void NavigationController::setViewControllers(const QList<ViewControllerPtr> &controllers, bool) {
    // Pages that are not in the new list leave the content. One never loaded is skipped, because
    // asking for its view would build it.
    for (const ViewControllerPtr &old : std::as_const(stack_))
        if (!controllers.contains(old) && old->isViewLoaded())
            old->view()->setParentItem(nullptr);
    stack_ = controllers;
    for (const ViewControllerPtr &controller : std::as_const(stack_))
        controller->setNavigationController(this);
    if (!isViewLoaded())
        return;
    // This loads every page, but leaves only the last one visible.
    for (qsizetype i = 0; i < stack_.size(); ++i) {
        show(stack_[i].get());
        stack_[i]->view()->setVisible(i == stack_.size() - 1);
    }
    updateBar();
}

void NavigationController::pushViewController(ViewControllerPtr controller, bool animated) {
    ViewControllerPtr below = stack_.isEmpty() ? nullptr : stack_.last();
    stack_.append(controller);
    controller->setNavigationController(this);
    if (!isViewLoaded())
        return;
    const qreal width = content_->width();
    show(controller.get());
    QQuickItem *page = controller->view();
    // The z grows with the depth, so the third page gets 3 and lies over the second.
    page->setZ(stack_.size());
    // Set after show(), which puts the page at x 0.
    page->setX(animated ? width : 0);
    updateBar();
    // At a width of 320 the page below moves to -96 while the new one comes in from 320.
    if (below)
        SlideAnimation::run(below->view(), "x", -width * coveredShift, animated,
                            [self = QPointer(this), below] {
                                // A pop during the slide can make this page the top one again, and
                                // then it must stay visible.
                                if (self && self->topViewController() != below.get())
                                    below->view()->setVisible(false);
                                below->view()->setX(0);
                            });
    SlideAnimation::run(page, "x", 0, animated);
}

ViewControllerPtr NavigationController::popViewController(bool animated) {
    // The last remaining screen is never popped.
    if (stack_.size() < 2)
        return nullptr;
    ViewControllerPtr top = stack_.takeLast();
    ViewControllerPtr below = stack_.last();
    if (!isViewLoaded() || !top->isViewLoaded())
        return top;
    const qreal width = content_->width();
    QQuickItem *belowPage = below->view();
    belowPage->setVisible(true);
    // The reverse of the push: at a width of 320 the page starts at -96 and comes back to 0.
    belowPage->setX(animated ? -width * coveredShift : 0);
    // The top has already left the list, so the bar changes as the slide starts, not when it ends.
    updateBar();
    SlideAnimation::run(belowPage, "x", 0, animated);
    // The popped screen stays alive until it has slid away.
    SlideAnimation::run(top->view(), "x", width, animated, [top] {
        top->view()->setParentItem(nullptr);
        top->setNavigationController(nullptr);
    });
    return top;
}

// Copies the titles into the bar. A title changed later shows only after the next call; an empty
// stack clears all three.
void NavigationController::updateBar() {
    if (!bar_)
        return;
    ViewController *top = topViewController();
    const NavigationItem empty;
    const NavigationItem &item = top ? top->navigationItem() : empty;
    bar_->setProperty("title", item.title);
    bar_->setProperty("leftTitle", item.leftButtonTitle);
    bar_->setProperty("rightTitle", item.rightButtonTitle);
}

void NavigationController::leftButtonClicked() {
    // The action is looked up at the click, so a replaced one works without updateBar(). The check
    // matters because calling an empty std::function throws.
    if (ViewController *top = topViewController(); top && top->navigationItem().leftAction)
        top->navigationItem().leftAction();
}

void NavigationController::rightButtonClicked() {
    if (ViewController *top = topViewController(); top && top->navigationItem().rightAction)
        top->navigationItem().rightAction();
}
