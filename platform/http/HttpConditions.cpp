/*
 * Turns the text for a network condition into numbers, from a preset or by parsing the parts
 * between underscores.
 */
#include "platform/http/HttpConditions.h"

#include <QStringList>

namespace {

// A mobile network at its weakest usable and a good one, as browser tools name them.
constexpr HttpConditions slow{false, 400, 400, 400};
constexpr HttpConditions fast{false, 40, 10000, 5000};

// A failed toInt() gives 0, which would pass for a valid value, so ok decides; an empty part or
// "-1" is refused.
std::optional<int> nonNegative(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<HttpConditions> HttpConditions::named(const QString &text) {
    if (text == u"offline")
        return HttpConditions{true, 0, 0, 0};
    if (text == u"slow")
        return slow;
    if (text == u"fast")
        return fast;
    // LATENCY_DOWN_UP is online.
    QStringList parts = text.split(u'_');
    // The short form gets a leading 0: 400_400_100 becomes 0_400_400_100, online with 400 ms, 400
    // down and 100 up.
    if (parts.size() == 3)
        parts.prepend(QStringLiteral("0"));
    if (parts.size() != 4 || (parts[0] != u"0" && parts[0] != u"1"))
        return std::nullopt;
    const auto latency = nonNegative(parts[1]);
    const auto down = nonNegative(parts[2]);
    const auto up = nonNegative(parts[3]);
    if (!latency || !down || !up)
        return std::nullopt;
    return HttpConditions{parts[0] == u"1", *latency, *down, *up};
}
