#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One notification of the notification centre: a name, an optional sender object and optional data.
struct Notification {
    QString name;
    QVariant object;
    std::optional<QVariantMap> userInfo;
};
