#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

// Downloads of a relayed client as a browser with one default context has them: the engine takes a
// download behaviour per page only, so the client's browser-wide one is kept and given to every
// page it attaches, and pages' download events reach it as the browser's.
class DevToolsDownloads {
public:
    using Command =
        std::function<void(const QString &method, const QJsonObject &params, const QString &session)>;
    using Event = std::function<void(const QJsonObject &message)>;

    DevToolsDownloads(Command command, Event toClient);

    bool isSet() const { return !behavior_.isEmpty(); }
    // The client's Browser.setDownloadBehavior, applied to the sessions given ("" for the page a
    // page connection is on).
    void keep(const QJsonObject &params, const QList<QString> &sessions);
    void apply(const QString &session);
    // A page's download event: the file named by its guid when asked for, the event told as the browser's.
    void report(const QJsonObject &message);

private:
    void nameByGuid(const QString &guid);

    Command command_;
    Event toClient_;
    QJsonObject behavior_;
    // The names pages suggested for their downloads, by guid.
    QHash<QString, QString> suggestedNames_;
};
