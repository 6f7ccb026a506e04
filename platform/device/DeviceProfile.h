#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// The simulated device: model, system version, idiom, screen size in points and scale, and the
// user's preferred languages. The window shows the screen one point to one pixel.
struct DeviceProfile {
    enum class Idiom { Phone, Pad };

    QString name;
    QString model;
    QString systemName;
    QString systemVersion;
    Idiom idiom = Idiom::Phone;
    QSizeF screenSize;
    double scale = 2.0;
    QStringList preferredLanguages;
    // Whether the device can send text messages (a phone can, a tablet cannot).
    bool canSendText = true;

    // A tablet: its pickers and form sheets are boxes in the middle of the screen.
    bool isPad() const { return idiom == Idiom::Pad; }

    static DeviceProfile phone();
    static DeviceProfile tablet();
    // "phone" or "tablet"; nothing for another name.
    static std::optional<DeviceProfile> named(const QString &name);

    // The profile the running application simulates (phone unless set otherwise at start).
    static const DeviceProfile &current();
    static void setCurrent(const DeviceProfile &profile);
};
