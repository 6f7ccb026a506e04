#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Who may drive the application: a client on this machine that knows the token. Pages in a browser
// (they send Origin) and names rebound to 127.0.0.1 (a foreign Host) are refused, whatever they hold.
class AutomationAccess {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Refusal {
        int status;
        QString error;
    };

    static constexpr qsizetype maxBodyBytes = 1024 * 1024;
    static constexpr qsizetype minimumTokenLength = 16;
    static inline const char *tokenVariable = "LUMO_AUTOMATION_TOKEN";

    // The token of the environment variable, or a random one when it is not set; nothing, with the
    // error text set, when the variable holds too short a token.
    static std::optional<QString> chooseToken(QString *error);

    AutomationAccess(const QString &token, quint16 port) : token_(token.toUtf8()), port_(port) {}

    // Nothing when the request may run.
    std::optional<Refusal> check(const Headers &headers, qsizetype bodySize) const;

private:
    static QByteArray header(const Headers &headers, const QByteArray &name, bool *present = nullptr);
    bool isOwnHost(const QByteArray &host) const;
    bool holdsToken(const QByteArray &authorization) const;

    QByteArray token_;
    quint16 port_;
};
