#pragma once

#include "platform/views/OverlayLayer.h"

#include <QString>
#include <QStringList>

#include <functional>

class QQuickItem;

// A small alert over the whole screen: a title, a message and a row of buttons. Any button closes
// the alert, then the callback learns which one it was.
class AlertView : public OverlayLayer {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QStringList buttons READ buttons CONSTANT)
public:
    using ButtonPressed = std::function<void(int index)>;

    // Shows the alert over the screen that holds the view; null when it cannot be made.
    static AlertView *show(QQuickItem *view, const QString &title, const QString &message,
                           const QStringList &buttons, ButtonPressed pressed = {});

    QString title() const { return title_; }
    QString message() const { return message_; }
    QStringList buttons() const { return buttons_; }

public slots:
    void press(int index);

private:
    AlertView(const QString &title, const QString &message, const QStringList &buttons,
              ButtonPressed pressed);

    QString title_;
    QString message_;
    QStringList buttons_;
    ButtonPressed pressed_;
};
