#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What an element of the simulated screen is to a person, as tests and recordings name it. The one
// place where roles meet their names (the endpoint's schema lists the same names).
enum class ElementRole {
    Button,
    Text,
    TextField,
    Wheel,
    Sheet,
    Alert,
    Overlay,
    MenuItem,
    StatusMessage,
    DebugButton,
    WebPage,
};

QString roleName(ElementRole role);
std::optional<ElementRole> roleNamed(const QString &name);
QStringList roleNames();
// Sheets, alerts and overlays hold other elements: a point on them names what lies in them.
bool holdsOtherElements(ElementRole role);
