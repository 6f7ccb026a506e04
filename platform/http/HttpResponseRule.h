#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which responses a client accepts: a range of status codes and, optionally, a set of MIME types.
struct HttpResponseRule {
    int firstAcceptableStatus = 200;
    int lastAcceptableStatus = 299;
    std::optional<QStringList> acceptableContentTypes;

    bool acceptsStatus(int statusCode) const {
        return statusCode >= firstAcceptableStatus && statusCode <= lastAcceptableStatus;
    }
    bool acceptsContentType(const QString &mimeType) const {
        return !acceptableContentTypes || acceptableContentTypes->contains(mimeType);
    }

    // Status 200 to 299, any content type, the body passed on as raw bytes.
    static HttpResponseRule plain() { return {}; }
};
