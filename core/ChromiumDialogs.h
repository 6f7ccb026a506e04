#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>

class AlertView;
class QQuickItem;

// A page's alert, confirm and prompt as Chromium tells them (Page.javascriptDialogOpening), shown as
// the native alert view; the button pressed answers the page (Page.handleJavaScriptDialog). A dialog
// that cannot be shown is dismissed at once, so the page never waits for a screen that is not there.
class ChromiumDialogs {
public:
    // Sends a command in the page's session.
    using Command = std::function<void(const QString &method, const QJsonObject &params)>;

    explicit ChromiumDialogs(Command command);
    ~ChromiumDialogs();
    ChromiumDialogs(const ChromiumDialogs &) = delete;
    ChromiumDialogs &operator=(const ChromiumDialogs &) = delete;

    // view: the page's item, whose screen the alert covers.
    void opening(const QJsonObject &params, QQuickItem *view);
    // Page.javascriptDialogClosed: answered here or elsewhere (an automation client); the alert goes.
    void closed();

private:
    void answer(bool accept, const QString &text = QString());

    Command command_;
    QPointer<AlertView> shown_;
};
