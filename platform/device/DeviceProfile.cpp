/*
 * Builds the two preset devices and holds the one profile in use for the process. The holder
 * starts as the phone on first access. setCurrent() overwrites it in place, so a reference taken
 * from current() earlier shows the new values too.
 */
#include "platform/device/DeviceProfile.h"

#include <QLocale>

namespace {

// Drops repeats but keeps the system's order of preference: en-US, en, en-US gives en-US, en. The
// fallback entry means callers can rely on at least one language.
QStringList systemLanguages() {
    QStringList languages;
    for (const QString &name : QLocale::system().uiLanguages())
        if (!languages.contains(name))
            languages << name;
    if (languages.isEmpty())
        languages << QStringLiteral("en-US");
    return languages;
}

DeviceProfile &currentProfile() {
    static DeviceProfile profile = DeviceProfile::phone();
    return profile;
}

} // namespace

DeviceProfile DeviceProfile::phone() {
    return {QStringLiteral("phone"),
            QStringLiteral("iPhone"),
            QStringLiteral("iOS"),
            QStringLiteral("16.0"),
            Idiom::Phone,
            QSizeF(375, 667),
            2.0,
            systemLanguages(),
            true};
}

DeviceProfile DeviceProfile::tablet() {
    return {QStringLiteral("tablet"),
            QStringLiteral("iPad"),
            QStringLiteral("iOS"),
            QStringLiteral("16.0"),
            Idiom::Pad,
            QSizeF(768, 1024),
            2.0,
            systemLanguages(),
            false};
}

std::optional<DeviceProfile> DeviceProfile::named(const QString &name) {
    if (name == QLatin1String("phone"))
        return phone();
    if (name == QLatin1String("tablet"))
        return tablet();
    return std::nullopt;
}

const DeviceProfile &DeviceProfile::current() {
    return currentProfile();
}

void DeviceProfile::setCurrent(const DeviceProfile &profile) {
    currentProfile() = profile;
}
