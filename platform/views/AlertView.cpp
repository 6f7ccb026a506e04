/*
 * Shows a QML alert and reports the pressed button once. Both show functions build an alert with a
 * single callback type and hand it to present(), which opens it or deletes it. The QML side
 * receives the alert object itself, and press() closes it before calling back.
 */
#include "platform/views/AlertView.h"

#include <QQuickItem>

AlertView::AlertView(const QString &title, const QString &message, const QStringList &buttons, bool hasField,
                     const QString &fieldText, ButtonPressedWithText pressed)
    : title_(title), message_(message), buttons_(buttons), hasField_(hasField), fieldText_(fieldText),
      pressed_(std::move(pressed)) {}

AlertView *AlertView::show(QQuickItem *view, const QString &title, const QString &message,
                           const QStringList &buttons, ButtonPressed pressed) {
    ButtonPressedWithText withText;
    // An empty callback must stay empty: wrapped in the lambda it would pass the test in press()
    // and throw when called.
    if (pressed)
        withText = [pressed = std::move(pressed)](int index, const QString &) { pressed(index); };
    return present(view, new AlertView(title, message, buttons, false, QString(), std::move(withText)));
}

AlertView *AlertView::showWithField(QQuickItem *view, const QString &title, const QString &message,
                                    const QString &text, const QStringList &buttons,
                                    ButtonPressedWithText pressed) {
    return present(view, new AlertView(title, message, buttons, true, text, std::move(pressed)));
}

AlertView *AlertView::present(QQuickItem *view, AlertView *alert) {
    if (!alert->open(view, QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/AlertView.qml")),
                     {{QStringLiteral("alert"), QVariant::fromValue(alert)}})) {
        delete alert;
        return nullptr;
    }
    return alert;
}

void AlertView::setFieldText(const QString &text) {
    // Notifying only on a real change keeps a two-way binding from looping.
    if (text == fieldText_)
        return;
    fieldText_ = text;
    emit fieldTextChanged();
}

void AlertView::dismiss() {
    // The callback is dropped before closing, so nothing can reach it afterwards.
    pressed_ = {};
    close();
}

void AlertView::press(int index) {
    // The range is checked before close(), so a bad index leaves the alert open: with two buttons,
    // 0 and 1 pass and 2 does not.
    if (index < 0 || index >= buttons_.size() || !close())
        return;
    if (const ButtonPressedWithText pressed = std::exchange(pressed_, {}))
        pressed(index, fieldText_);
}
