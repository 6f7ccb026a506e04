#pragma once

#include <QString>

#include <optional>

// The network as the native HTTP client meets it: switched off, or with a latency and bandwidths
// (kilobits per second; 0 means unlimited). The default is the machine's own network.
struct HttpConditions {
    bool offline = false;
    int latencyMs = 0;
    int downloadKbps = 0;
    int uploadKbps = 0;

    bool operator==(const HttpConditions &) const = default;

    // Milliseconds that bytes take at a rate; 0 when the rate is unlimited.
    static qint64 transferMs(qint64 bytes, int kbps) { return kbps > 0 ? bytes * 8 / kbps : 0; }

    // "offline", "slow", "fast", OFFLINE_LATENCY_DOWN_UP (such as 0_400_400_100) or LATENCY_DOWN_UP;
    // nothing when the text is none of these.
    static std::optional<HttpConditions> named(const QString &text);
};
