/*
 * Translates element roles to their names and back by searching one table, so that both directions
 * and the full list agree.
 */
#include "platform/views/ElementRole.h"

#include <array>
#include <utility>

namespace {

// A new role needs its entry here and a higher count; without an entry roleName gives an empty
// string and roleNames leaves it out.
const std::array<std::pair<ElementRole, const char *>, 11> names{{
    {ElementRole::Button, "button"},
    {ElementRole::Text, "text"},
    {ElementRole::TextField, "textField"},
    {ElementRole::Wheel, "wheel"},
    {ElementRole::Sheet, "sheet"},
    {ElementRole::Alert, "alert"},
    {ElementRole::Overlay, "overlay"},
    {ElementRole::MenuItem, "menuItem"},
    {ElementRole::StatusMessage, "statusMessage"},
    {ElementRole::DebugButton, "debugButton"},
    {ElementRole::WebPage, "webPage"},
}};

} // namespace

QString roleName(ElementRole role) {
    for (const auto &[candidate, name] : names)
        if (candidate == role)
            return QLatin1String(name);
    return {};
}

// The match is exact, case included: "textField" is found, "textfield" gives nullopt.
std::optional<ElementRole> roleNamed(const QString &name) {
    for (const auto &[role, candidate] : names)
        if (name == QLatin1String(candidate))
            return role;
    return std::nullopt;
}

QStringList roleNames() {
    QStringList all;
    for (const auto &[role, name] : names)
        all << QLatin1String(name);
    return all;
}

bool holdsOtherElements(ElementRole role) {
    return role == ElementRole::Sheet || role == ElementRole::Alert || role == ElementRole::Overlay;
}
