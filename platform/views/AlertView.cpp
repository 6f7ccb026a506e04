/*
 * Shows the alert and reports a valid button press at most once, after close() has succeeded.
 */
#include "platform/views/AlertView.h"

#include <QQuickItem>

AlertView::AlertView(const QString &title, const QString &message, const QStringList &buttons,
                     ButtonPressed pressed)
    : title_(title), message_(message), buttons_(buttons), pressed_(std::move(pressed)) {}

AlertView *AlertView::show(QQuickItem *view, const QString &title, const QString &message,
                           const QStringList &buttons, ButtonPressed pressed) {
    auto *alert = new AlertView(title, message, buttons, std::move(pressed));
    if (!alert->open(view, QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/AlertView.qml")),
                     {{QStringLiteral("alert"), QVariant::fromValue(alert)}})) {
        delete alert;
        return nullptr;
    }
    // Connected by name because the signal belongs to the QML item and has no C++ declaration to
    // point at.
    connect(alert->item(), SIGNAL(buttonPressed(int)), alert, SLOT(press(int)));
    return alert;
}

void AlertView::press(int index) {
    // The index is tested before close(), so one out of range leaves the alert open.
    if (index < 0 || index >= buttons_.size() || !close())
        return;
    if (const ButtonPressed pressed = std::exchange(pressed_, {}))
        pressed(index);
}
