#pragma once

#include "platform/device/DeviceProfile.h"
#include "platform/http/HttpApplicationIdentity.h"

#include <QString>
#include <QStringList>

#include <optional>

// The two headers every new request encoder starts with.
class HttpStandardHeaders {
public:
    // At most six languages, weighted 1 down to 0.5: "en-US;q=1, zh-Hans;q=0.9".
    static QString acceptLanguage(const QStringList &preferredLanguages);
    // "Name/1.0 (iPhone; iOS 16.0; Scale/2.00)" in ASCII; nothing when the application has no name.
    static std::optional<QString> userAgent(const HttpApplicationIdentity &application,
                                            const DeviceProfile &device);
    // Latin letters for any script, everything else outside ASCII dropped; the text unchanged
    // when the transform is not available.
    static QString toAscii(const QString &text);
};
