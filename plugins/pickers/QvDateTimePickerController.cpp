/*
 * Bridges the wheel model and a QML panel that is faded in and out over a host view. Signals from
 * the panel carry row numbers into the model, and the day wheel is then redrawn from it. On
 * confirm the block receives the model's result. The shown_ flag goes up on show and down as soon
 * as hiding begins, so confirming or hiding again during the fade out does nothing. One fade runs
 * at a time, and a new one stops the one before it.
 */
#include "plugins/pickers/QvDateTimePickerController.h"

#include "core/Log.h"
#include "platform/device/DeviceProfile.h"
#include "platform/views/OverlayLayer.h"
#include "platform/views/QuickEngine.h"
#include "platform/views/ShownScreens.h"

#include <QPropertyAnimation>
#include <QQuickItem>

QvDateTimePickerController::QvDateTimePickerController(int mode, const std::optional<QString> &format,
                                                       Block block)
    : model_(mode, format), block_(std::move(block)) {}

std::shared_ptr<QvDateTimePickerController>
QvDateTimePickerController::controllerDatePickerWithMode(int mode, const std::optional<QString> &format,
                                                         Block block) {
    return ViewController::create<QvDateTimePickerController>(mode, format, std::move(block));
}

QQuickItem *QvDateTimePickerController::createView() {
    // Only the number of wheels and their widths are needed here; the row texts are sent later by
    // showWheels().
    QVariantList shares;
    for (int wheel = 0; wheel < model_.numberOfComponents(); ++wheel)
        shares << model_.widthShare(wheel);
    const QVariantMap properties{{QStringLiteral("wheelShares"), shares},
                                 {QStringLiteral("centred"), DeviceProfile::current().isPad()}};
    QQuickItem *item = QuickEngine::create(
        QUrl(QStringLiteral("qrc:/lumo/plugins/pickers/qml/QvDateTimePickerPanel.qml")), nullptr, properties);
    // A plain item takes the panel's place when the QML gives none, so callers that use view()
    // without a check still have an item. It gets no connections.
    if (!item)
        return new QQuickItem;
    // Laid on the host view, above its web view and bars as overlays are.
    item->setZ(OverlayLayer::z);
    // These signals are declared in QML and have no C++ member to point to, so they are connected
    // by signature text. A mismatch shows only at run time.
    connect(item, SIGNAL(wheelSettled(int, int)), this, SLOT(wheelSettled(int, int)));
    connect(item, SIGNAL(doneTapped(QVariant)), this, SLOT(doneTapped(QVariant)));
    connect(item, SIGNAL(cancelClicked()), this, SLOT(actionCancel()));
    return item;
}

void QvDateTimePickerController::viewDidLoad() {
    // The model uses the default date and year range as they stand at this moment; values set
    // later are stored but not applied.
    model_.load();
}

void QvDateTimePickerController::showWheels(bool onlyDays) {
    for (int wheel = 0; wheel < model_.numberOfComponents(); ++wheel) {
        // Settling a wheel can change only the day rows, so the other wheels are not sent again
        // and keep their place.
        if (onlyDays && model_.wheels().at(wheel) != QvDateTimePickerModel::Component::Day)
            continue;
        QMetaObject::invokeMethod(view(), "setWheel", Q_ARG(QVariant, wheel),
                                  Q_ARG(QVariant, model_.rows(wheel)),
                                  Q_ARG(QVariant, model_.selectedRow(wheel)));
    }
}

bool QvDateTimePickerController::showPickerInView(QQuickItem *host) {
    // Checked before view() is touched, so a refused format builds no panel.
    if (const std::optional<QString> refusal = model_.formatRefusal()) {
        Log::print(QStringLiteral("QvDateTimePickerController: %@; no panel shown."), {*refusal});
        return false;
    }
    if (!host)
        return false;
    // Must be read before view(), which creates the panel on first use; afterwards the first show
    // could not be told from a later one.
    const bool firstShow = !isViewLoaded();
    QQuickItem *panel = view();
    panel->setParentItem(host);
    QuickEngine::fillParent(panel);
    // Wheels take their rows once they have their size; later shows keep where they were left.
    if (firstShow)
        showWheels(false);
    panel->setOpacity(0);
    shown_ = true;
    // On the screen while it fades in, at rest once it has; a fade out it cuts short has ended.
    ShownScreens::instance().gone(panel);
    // The screen list may hold this callback longer than the controller lives, so it holds a
    // guarded pointer and not a bare this.
    QPointer<QvDateTimePickerController> self(this);
    ShownScreens::instance().show(
        panel,
        [self] {
            if (self)
                self->closeAtOnce();
        },
        false);
    fade(1, [panel] { ShownScreens::instance().settle(panel); });
    return true;
}

void QvDateTimePickerController::hidePickerView() {
    if (!shown_)
        return;
    // Cleared before the fade starts, so isShown() is already false while the panel is still
    // fading.
    shown_ = false;
    ShownScreens::instance().close(view(), false);
    // The panel stays on its host until the fade has run to its end. If a new show stops this
    // fade, detachPanel() is not called and the panel stays attached.
    fade(0, [this] { detachPanel(); });
}

void QvDateTimePickerController::closeAtOnce() {
    // A stopped fade does not emit finished, so its callback cannot run after the panel has been
    // detached here.
    if (fade_)
        fade_->stop();
    shown_ = false;
    ShownScreens::instance().close(view(), true);
    detachPanel();
}

void QvDateTimePickerController::detachPanel() {
    QQuickItem *panel = view();
    ShownScreens::instance().gone(panel);
    // Clearing the parent item takes the panel out of the scene without destroying it, so the next
    // show can lay the same item on a host.
    panel->setParentItem(nullptr);
}

bool QvDateTimePickerController::isShown() const {
    return shown_;
}

void QvDateTimePickerController::fade(qreal to, std::function<void()> done) {
    if (fade_)
        fade_->stop();
    auto *animation = new QPropertyAnimation(view(), "opacity", this);
    animation->setDuration(fadeMs);
    animation->setEasingCurve(QEasingCurve::InQuad);
    // No start value is set, so the fade begins at the current opacity: hiding a panel that has
    // only reached 0.6 runs from 0.6 to 0.
    animation->setEndValue(to);
    if (done)
        connect(animation, &QPropertyAnimation::finished, this, std::move(done));
    fade_ = animation;
    // The animation deletes itself once stopped, and the QPointer in fade_ then becomes null, so
    // the checks before stop() never meet a dangling pointer.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QvDateTimePickerController::wheelSettled(int wheel, int row) {
    // The day count follows the year and month shown.
    model_.selectRow(wheel, row);
    // With 31 January shown, turning the month to April leaves 30 day rows and moves the day to
    // 30, so both rows and selection are sent again.
    showWheels(true);
}

void QvDateTimePickerController::doneTapped(const QVariant &shown) {
    // The list holds one row per wheel, in wheel order. Applying it before actionDone() lets a row
    // count even if its wheel has not reported settling.
    const QVariantList rows = shown.toList();
    for (int wheel = 0; wheel < rows.size(); ++wheel)
        model_.selectRow(wheel, rows.at(wheel).toInt());
    actionDone();
}

void QvDateTimePickerController::actionDone() {
    if (!shown_)
        return;
    // A local copy is called, so the function object outlives its own call even if block_ changes
    // meanwhile.
    const Block block = block_;
    if (block)
        block(resultDateDict(), resultDateText());
    // The block has run while shown_ was still true; if it hid the picker itself, this call
    // returns at once.
    hidePickerView();
}

void QvDateTimePickerController::actionCancel() {
    hidePickerView();
}

void QvDateTimePickerController::clearDate() {
    // There is no check of shown_ here, so the block is told of the clearing even when no panel is
    // up.
    const Block block = block_;
    if (block)
        block(std::nullopt, QString());
    hidePickerView();
}
