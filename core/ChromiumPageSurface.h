#pragma once

#include "core/ChromiumScreencast.h"
#include "platform/chromium/DevToolsClient.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ChromiumPageItem;
class QQuickItem;

// A Chromium page on the screen: its item in the page stack, drawn from the page's screencast while
// it shows, and the phone's metrics kept to the item's size and the screen's turn, so that a turn
// reaches the page as one change (orientationchange, then one resize).
class ChromiumPageSurface : public QObject {
    Q_OBJECT
public:
    // Sends a command in the page's session.
    using Command =
        std::function<void(const QString &method, const QJsonObject &params, DevToolsClient::Reply)>;

    explicit ChromiumPageSurface(Command command);
    ~ChromiumPageSurface() override;

    QQuickItem *item() const;
    // The script each document of the page runs at its creation, ahead of the page's own.
    static const QString &documentScript();
    // An event of the page's session; true when it was the surface's alone.
    bool eventReceived(const QString &method, const QJsonObject &params);

private:
    void send(const QString &method, const QJsonObject &params) { command_(method, params, {}); }
    void follow();
    void applyMetrics(const QJsonObject &metrics);
    void redrawWhenLaidOut();
    void readTitle();

    Command command_;
    QPointer<ChromiumPageItem> item_;
    ChromiumScreencast screencast_;
    // The metrics the page was last given.
    QJsonObject metrics_;
    // Width, height, visibility and a turn change together: the page hears them once.
    QTimer changed_;
};
