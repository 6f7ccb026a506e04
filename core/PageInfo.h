#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class LumoViewController;

// One page of the page stack as its opener described it. Only params and vc change behaviour.
struct PageInfo {
    QString appId;
    QString url;
    QString slideDir;
    std::optional<QVariant> params;
    std::shared_ptr<LumoViewController> vc;
};

using PageInfoPtr = std::shared_ptr<PageInfo>;
