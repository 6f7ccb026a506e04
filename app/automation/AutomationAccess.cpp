/*
 * Chooses the automation token and decides whether a request may run. check() tests the Origin
 * header, the Host header, the token and the body size in that order and returns the first refusal
 * with its HTTP status, so a wrong token gives 401 even when the body is too large. Header names
 * are compared without regard to case, and the first match counts.
 */
#include "app/automation/AutomationAccess.h"

#include <QRandomGenerator>

std::optional<QString> AutomationAccess::chooseToken(QString *error) {
    const QString given = qEnvironmentVariable(tokenVariable);
    // A variable that is set but empty does not get a random token; it goes on to the length test
    // and is refused there.
    if (given.isEmpty() && !qEnvironmentVariableIsSet(tokenVariable)) {
        // 24 bytes fill exactly six quint32 values and encode to 32 Base64 characters, with no
        // padding.
        QByteArray random(24, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()),
                                              random.size() / sizeof(quint32));
        return QString::fromLatin1(
            random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }
    if (given.size() < minimumTokenLength || given.contains(QLatin1Char(' '))) {
        *error = QStringLiteral("%1 must hold at least %2 characters and no blank.")
                     .arg(QLatin1String(tokenVariable))
                     .arg(minimumTokenLength);
        return std::nullopt;
    }
    return given;
}

std::optional<AutomationAccess::Refusal> AutomationAccess::check(const Headers &headers,
                                                                 qsizetype bodySize) const {
    // The presence of Origin decides, not its value, so an empty header is refused too.
    bool hasOrigin = false;
    header(headers, "origin", &hasOrigin);
    if (hasOrigin)
        return Refusal{403, QStringLiteral("Requests from web pages (with an Origin header) are refused.")};
    if (!isOwnHost(header(headers, "host")))
        return Refusal{403,
                       QStringLiteral("The Host header must be 127.0.0.1:%1 or localhost:%1.").arg(port_)};
    if (!holdsToken(header(headers, "authorization")))
        return Refusal{
            401, QStringLiteral("The Authorization header must be \"Bearer\" and the automation token.")};
    // A body of exactly 1048576 bytes still passes.
    if (bodySize > maxBodyBytes)
        return Refusal{413, QStringLiteral("The request body is larger than 1 MB.")};
    return std::nullopt;
}

QByteArray AutomationAccess::header(const Headers &headers, const QByteArray &name, bool *present) {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return value.trimmed();
        }
    }
    return {};
}

bool AutomationAccess::isOwnHost(const QByteArray &host) const {
    // The port is part of the comparison: for port 8080, localhost:8080 passes and a bare
    // localhost does not.
    const QByteArray port = ':' + QByteArray::number(port_);
    return host == "127.0.0.1" + port || host.compare("localhost" + port, Qt::CaseInsensitive) == 0;
}

// Compared in full whatever the first difference, so that the time taken tells nothing.
bool AutomationAccess::holdsToken(const QByteArray &authorization) const {
    const QByteArray expected = "Bearer " + token_;
    if (authorization.size() != expected.size())
        return false;
    unsigned char difference = 0;
    // XOR leaves a non-zero value where two bytes differ, and OR keeps it to the end: 0x61 against
    // 0x62 gives 0x03.
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(authorization.at(i) ^ expected.at(i));
    return difference == 0;
}
