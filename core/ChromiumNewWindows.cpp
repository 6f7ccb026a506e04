#include "core/ChromiumNewWindows.h"

ChromiumNewWindows::ChromiumNewWindows(Open open) : open_(std::move(open)) {}

void ChromiumNewWindows::windowOpened(const QJsonObject &params) {
    const QUrl url(params.value(QStringLiteral("url")).toString());
    if (url.isValid() && !url.isEmpty())
        open_(url);
}
