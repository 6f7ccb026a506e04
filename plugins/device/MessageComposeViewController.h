#pragma once

#include "platform/views/ViewController.h"

#include <QString>
#include <QStringList>

#include <functional>

// The text-message composer sheet: the recipients, the message text (which the user may edit),
// "Cancel" and "Send". This machine has no telephony, so the sheet sends nothing itself: it tells
// its owner how it finished, with the recipients and the text at that moment, and the owner
// dismisses it.
class MessageComposeViewController : public ViewController {
    Q_OBJECT
    Q_PROPERTY(QStringList recipients READ recipients CONSTANT)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
public:
    enum class Result { Cancelled, Sent };
    using Finished = std::function<void(MessageComposeViewController *composer, Result result)>;

    // Whether the simulated device can send text messages.
    static bool canSendText();

    QStringList recipients() const { return recipients_; }
    void setRecipients(const QStringList &recipients) { recipients_ = recipients; }
    QString body() const { return body_; }
    void setBody(const QString &body);
    void setFinished(Finished finished) { finished_ = std::move(finished); }

public slots:
    void send();
    void cancel();

signals:
    void bodyChanged();

protected:
    QQuickItem *createView() override;

private:
    friend class ViewController;
    MessageComposeViewController() = default;
    void finish(Result result);

    QStringList recipients_;
    QString body_;
    Finished finished_;
};
