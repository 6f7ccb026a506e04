/*
 * Shows the locator of whatever lies under the pointer and copies it on a press. Window events
 * reach eventFilter, which hands points to pointAt; look asks the finder, and its answer goes
 * through show and, after a press, copy. Whether outline_ exists is the on/off state, and the
 * three flags tie late answers to newer pointer positions.
 */
#include "app/recorder/PickMode.h"

#include "app/AppDelegate.h"
#include "core/Log.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/QuickEngine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

PickMode::PickMode(AppDelegate *delegate) : delegate_(delegate), finder_(delegate) {
    delegate->window()->window()->installEventFilter(this);
}

// The screen may have destroyed the outline first; the QPointer is then null and the delete does
// nothing.
PickMode::~PickMode() {
    delete outline_;
}

void PickMode::toggle() {
    if (outline_) {
        // Deleting the item also clears the QPointer, which is what turns the mode off.
        delete outline_;
        shown_.reset();
        copyPending_ = false;
        Log::write(QStringLiteral("Pick mode off."));
        return;
    }
    // The device screen is made in C++: the outline comes from the engine that makes every screen.
    QQuickItem *screen = delegate_->window()->screenItem();
    auto *item =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/app/recorder/qml/PickOutline.qml")), screen, {});
    if (!item) {
        Log::write(QStringLiteral("Pick mode cannot start: its outline could not be made."));
        return;
    }
    // It follows the screen when the screen turns.
    QuickEngine::fillParent(item);
    item->setVisible(false);
    outline_ = item;
    Log::write(
        QStringLiteral("Pick mode on: the element under the pointer is outlined with its locator; a click "
                       "copies it."));
    // Starts from the last point stored while the mode was on, or (0, 0) the first time.
    look();
}

bool PickMode::eventFilter(QObject *, QEvent *event) {
    // Keys come before the on/off test, since the shortcut must also work while the mode is off.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_L && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
            toggle();
            return true;
        }
        return false;
    }
    if (!outline_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        pointAt(delegate_->window()->screenItem()->mapFromScene(
            static_cast<QMouseEvent *>(event)->scenePosition()));
        return false;
    case QEvent::MouseButtonPress:
        // Copied once what lies at the press is known (a page answers later).
        copyPending_ = true;
        pointAt(delegate_->window()->screenItem()->mapFromScene(
            static_cast<QMouseEvent *>(event)->scenePosition()));
        return true;
    // The press was kept from the application, so its release must not arrive there alone.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

// While a lookup runs the point is just stored; the answer then starts the next lookup.
void PickMode::pointAt(const QPointF &screenPoint) {
    pointer_ = screenPoint;
    pointerMoved_ = true;
    if (!looking_)
        look();
}

// One question at a time: the pointer moves faster than a page answers.
void PickMode::look() {
    if (!outline_)
        return;
    // Both flags are set before find, so that an answer given at once is not overwritten.
    looking_ = true;
    pointerMoved_ = false;
    // The outline would hide what lies under it from the screen's reader.
    outline_->setVisible(false);
    finder_.find(pointer_, [this, self = QPointer<PickMode>(this)](std::optional<FoundLocator> found) {
        if (!self)
            return;
        looking_ = false;
        show(found);
        // The pointer moved since the question, so a pending copy waits for an answer with no move
        // after it.
        if (pointerMoved_) {
            look();
        } else if (copyPending_) {
            copyPending_ = false;
            copy();
        }
    });
}

void PickMode::show(const std::optional<FoundLocator> &found) {
    shown_ = found;
    if (!outline_)
        return;
    if (found) {
        outline_->setProperty("target", found->rect);
        outline_->setProperty("label", found->written());
    }
    outline_->setVisible(found.has_value());
}

void PickMode::copy() {
    if (!shown_) {
        Log::write(QStringLiteral("Pick mode: nothing under the pointer to copy."));
        return;
    }
    QGuiApplication::clipboard()->setText(shown_->written());
    Log::print(QStringLiteral("Locator copied: %@"), {shown_->written()});
}
