#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Replaces or creates a file in one step: readers see the old content or the new, never a part.
class AtomicFile {
public:
    // Nothing on success; otherwise the system's reason ("No space left on device"), with the old
    // content left in place.
    static std::optional<QString> replace(const QString &path, const QByteArray &bytes);
};
