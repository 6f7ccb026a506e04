/*
 * Passes the locations of windows a page asks for, by either route, to one callback, dropping
 * empty and invalid ones.
 */
#include "core/ChromiumNewWindows.h"

#include "platform/storage/BuiltInText.h"

const QString &ChromiumNewWindows::pageScript() {
    // Read once, on the first call, and shared from then on.
    static const QString script = BuiltInText::read(QStringLiteral(":/lumo/core/js/windows.js"));
    return script;
}

ChromiumNewWindows::ChromiumNewWindows(Open open) : open_(std::move(open)) {}

void ChromiumNewWindows::windowOpened(const QJsonObject &params) {
    openedByPage(params.value(QStringLiteral("url")).toString());
}

void ChromiumNewWindows::openedByPage(const QString &url) {
    const QUrl location(url);
    if (location.isValid() && !location.isEmpty())
        open_(location);
}
