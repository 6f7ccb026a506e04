#pragma once

#include "platform/views/OverlayLayer.h"

#include <QString>
#include <QStringList>

#include <functional>

class QQuickItem;

// A small alert over the whole screen: a title, a message, a text field when asked for, and a row of
// buttons. Any button closes the alert, then the callback learns which one it was (and the field's text).
class AlertView : public OverlayLayer {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QStringList buttons READ buttons CONSTANT)
    Q_PROPERTY(bool hasField READ hasField CONSTANT)
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
public:
    using ButtonPressed = std::function<void(int index)>;
    using ButtonPressedWithText = std::function<void(int index, const QString &text)>;

    // Shows the alert over the screen that holds the view; null when it cannot be made.
    static AlertView *show(QQuickItem *view, const QString &title, const QString &message,
                           const QStringList &buttons, ButtonPressed pressed = {});
    // The same with a text field that starts with text.
    static AlertView *showWithField(QQuickItem *view, const QString &title, const QString &message,
                                    const QString &text, const QStringList &buttons,
                                    ButtonPressedWithText pressed);

    QString title() const { return title_; }
    QString message() const { return message_; }
    QStringList buttons() const { return buttons_; }
    bool hasField() const { return hasField_; }
    QString fieldText() const { return fieldText_; }
    void setFieldText(const QString &text);
    // Closes the alert without telling the callback (what it asked was answered elsewhere).
    void dismiss();

signals:
    void fieldTextChanged();

public slots:
    void press(int index);

private:
    AlertView(const QString &title, const QString &message, const QStringList &buttons, bool hasField,
              const QString &fieldText, ButtonPressedWithText pressed);
    static AlertView *present(QQuickItem *view, AlertView *alert);

    QString title_;
    QString message_;
    QStringList buttons_;
    bool hasField_ = false;
    QString fieldText_;
    ButtonPressedWithText pressed_;
};
