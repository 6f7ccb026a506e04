#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

// What a page's session is given before its first document: the bridge's binding and script, the
// page's events, request interception, cookies, windows it opens, and the simulated device.
class ChromiumPageSettings {
public:
    // The binding the page-side bridge hands its batches to.
    static constexpr char bindingName[] = "__lumoBatch";

    struct Setting {
        QString method;
        QJsonObject params;
    };
    static std::vector<Setting> all();
    // The device's part alone, given again when another user of the pipe has undone it.
    static std::vector<Setting> emulation();
};
