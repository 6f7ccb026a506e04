/*
 * Makes a controller's view on first use and runs modal presentation. Presenting links two
 * controllers, places the view over a layer, reports it to ShownScreens and slides it in.
 * Dismissing slides it out, and finishDismiss() then undoes the links. presented_ stays set until
 * that point, so another presentation is ignored while the old screen is still leaving.
 */
#include "platform/views/ViewController.h"

#include "platform/device/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/QuickEngine.h"
#include "platform/views/ShownScreens.h"
#include "platform/views/SlideAnimation.h"
#include "platform/views/WheelStop.h"

#include <QQuickItem>

ViewController::~ViewController() {
    delete view_;
}

QQuickItem *ViewController::view() {
    if (!view_) {
        // Stored before viewDidLoad() runs, so that an override can call view() without making a
        // second one.
        view_ = createView();
        viewDidLoad();
        emit viewLoaded();
    }
    return view_;
}

NavigationController *ViewController::navigationController() const {
    // Only setNavigationController() fills this pointer, which keeps the downcast valid; it reads
    // as null once the controller is destroyed.
    return static_cast<NavigationController *>(navigationController_.data());
}

void ViewController::setNavigationController(NavigationController *controller) {
    navigationController_ = controller;
}

QQuickItem *ViewController::createView() {
    return new QQuickItem;
}

namespace {

// Modal screens cover the device screen's content (below its status bar), or the topmost item
// when the view is on no device screen.
QQuickItem *presentationLayer(QQuickItem *item) {
    while (item->parentItem() && item->objectName() != QLatin1String("screenContent"))
        item = item->parentItem();
    return item;
}

// A form sheet on a tablet: centred in the layer, at most the form sheet's size.
QRectF centredSheet(const QRectF &layer) {
    // A 768 x 1004 layer gives a 540 x 620 sheet at (114, 192); a layer only 500 wide narrows the
    // sheet to 500.
    const QSizeF size = ViewController::formSheetSize.boundedTo(layer.size());
    return QRectF(layer.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

void ViewController::presentViewController(ViewControllerPtr controller, bool animated,
                                           std::function<void()> done) {
    // A call ignored here does not run done.
    if (!controller || presented_)
        return;
    presented_ = controller;
    controller->presenting_ = this;
    QQuickItem *layer = presentationLayer(view());
    QQuickItem *shown = controller->view();
    shown->setParentItem(layer);
    shown->setZ(1000);
    controller->viewWillAppear();
    const QuickEngine::Placement placement =
        controller->presentationStyle_ == ModalPresentationStyle::FormSheet &&
                DeviceProfile::current().isPad()
            ? QuickEngine::Placement(centredSheet)
            : QuickEngine::Placement();
    QuickEngine::cover(shown, layer, placement);
    WheelStop::place(shown);
    // Read after cover() has placed the view and before the next line moves it to the layer's
    // lower edge, since the slide must end here.
    const qreal restingY = shown->y();
    shown->setY(animated ? layer->height() : restingY);
    // The close callback holds the presenter weakly, so it does nothing once that controller is
    // gone.
    ShownScreens::instance().show(
        shown,
        [presenter = QPointer<ViewController>(this)] {
            if (presenter)
                presenter->dismissViewController(false);
        },
        !animated);
    SlideAnimation::run(shown, "y", restingY, animated,
                        [shown = QPointer<QQuickItem>(shown), layer = QPointer<QQuickItem>(layer), placement,
                         done = std::move(done)] {
                            // Where the screen rests now, should it have turned during the slide.
                            if (shown && layer)
                                QuickEngine::cover(shown, layer, placement);
                            ShownScreens::instance().settle(shown);
                            if (done)
                                done();
                        });
}

void ViewController::dismissViewController(bool animated, std::function<void()> done) {
    if (!presented_) {
        if (presenting_)
            presenting_->dismissViewController(animated, std::move(done));
        return;
    }
    QQuickItem *shown = presented_->view();
    ShownScreens::instance().close(shown, !animated);
    const qreal bottom = shown->parentItem() ? shown->parentItem()->height() : shown->height();
    SlideAnimation::run(shown, "y", bottom, animated,
                        [this, done = std::move(done)]() mutable { finishDismiss(std::move(done)); });
}

void ViewController::finishDismiss(std::function<void()> done) {
    // A second dismissal can start during the slide; whichever finishes later finds nothing to
    // clean up but still runs its done.
    if (presented_) {
        // Emptying presented_ first lets viewDidDisappear() or done present another screen, while
        // the local pointer keeps the closed controller alive through the clean-up.
        const ViewControllerPtr closed = std::move(presented_);
        ShownScreens::instance().gone(closed->view());
        closed->view()->setParentItem(nullptr);
        closed->presenting_ = nullptr;
        closed->viewDidDisappear();
    }
    if (done)
        done();
}
