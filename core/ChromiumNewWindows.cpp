#include "core/ChromiumNewWindows.h"

ChromiumNewWindows::ChromiumNewWindows(BrowserCommand command, Open open)
    : command_(std::move(command)), open_(std::move(open)) {}

void ChromiumNewWindows::windowOpened(const QJsonObject &params) {
    const QUrl url(params.value(QStringLiteral("url")).toString());
    if (url.isValid() && !url.isEmpty())
        open_(url);
}

void ChromiumNewWindows::targetCreated(const QJsonObject &params, const QString &pageTargetId) {
    const QJsonObject target = params.value(QStringLiteral("targetInfo")).toObject();
    if (pageTargetId.isEmpty() || target.value(QStringLiteral("openerId")).toString() != pageTargetId)
        return;
    command_(QStringLiteral("Target.closeTarget"),
             {{QStringLiteral("targetId"), target.value(QStringLiteral("targetId")).toString()}});
}
