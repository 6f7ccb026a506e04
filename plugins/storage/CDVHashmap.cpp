/*
 * Stores maps as whole files: a change reads the full map, alters it in memory and writes all of
 * it back, while the read actions share answerRead and differ only in the function that picks the
 * answer. Each action first turns the map name into a path, and the argument helpers answer the
 * error themselves, so a caller that gets nothing back just returns. The file cache is common to
 * all instances, and values pass through StoredValue on their way to the page.
 */
#include "plugins/storage/CDVHashmap.h"

#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/PropertyList.h"
#include "platform/storage/PropertyListCache.h"
#include "plugins/storage/StoredValue.h"

#include <QFile>

namespace {

const bool registered =
    PluginRegistry::add<CDVHashmap>(QStringLiteral("Hashmap"), {{"set", &CDVHashmap::set},
                                                                {"get", &CDVHashmap::get},
                                                                {"readKeys", &CDVHashmap::readKeys},
                                                                {"readValues", &CDVHashmap::readValues},
                                                                {"readAll", &CDVHashmap::readAll},
                                                                {"remove", &CDVHashmap::remove},
                                                                {"clear", &CDVHashmap::clear}});

// Shared by the instances of all pages; the bridge calls every action on the main thread.
PropertyListCache &mapFiles() {
    // Built on first use, so it does not depend on the order in which static objects of other
    // files are set up.
    static PropertyListCache files;
    return files;
}

// A map file that is missing or holds no dictionary counts as no map.
std::optional<QVariantMap> readMap(const QString &path) {
    const std::optional<QVariant> root = mapFiles().readFile(path);
    // The type is tested because toMap() turns other types into an empty map, which would pass for
    // a map that exists and has no entries.
    if (!root || root->metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

// The two dot names need their own test because they hold no slash; "../x" already fails on its
// slash, and "a..b" passes as an ordinary name. A zero character would end the path early in
// system calls.
bool isPlainFileName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

std::optional<QString> CDVHashmap::mapPath(const PluginCommand &command) {
    const Argument<QString> name = command.text(0, QStringLiteral("name"));
    if (!name) {
        fail(command, name.error());
        return std::nullopt;
    }
    if (!isPlainFileName(*name)) {
        fail(command, QStringLiteral("The map name \"%1\" is not a plain file name.").arg(*name));
        return std::nullopt;
    }
    return ApplicationFolders::documentsDir() + QLatin1Char('/') + *name;
}

std::optional<QStringList> CDVHashmap::keysArgument(const PluginCommand &command) {
    const Argument<QVariantList> keys = command.list(1, QStringLiteral("keys"));
    QStringList texts;
    for (const QVariant &key : keys.valueOr({})) {
        // toString() would turn the number 5 into "5", so the type is checked first. The loop
        // stops at the first entry that is no text, and the size comparison below then notices:
        // ["a", 5, "b"] leaves one text against three entries. An empty array passes as an empty
        // list.
        if (key.metaType().id() != QMetaType::QString)
            break;
        texts << key.toString();
    }
    if (keys && texts.size() == keys->size())
        return texts;
    fail(command, command.mustBe(1, QStringLiteral("an array of texts"), QStringLiteral("keys")));
    return std::nullopt;
}

// The map replaces the whole content of the file, so callers must pass every entry that is to
// stay.
void CDVHashmap::write(const PluginCommand &command, const QString &path, const QVariantMap &map) {
    QString error;
    if (!mapFiles().writeFile(path, map, &error)) {
        fail(command, QStringLiteral("The map was not saved: %1.").arg(error));
        return;
    }
    succeed(command);
}

// A missing map is no error here: it answers success with a null value, while an existing empty
// map answers an empty result. The answer function is called before this method returns, so it may
// capture the caller's locals by reference.
void CDVHashmap::answerRead(const PluginCommand &command,
                            const std::function<QVariant(const QVariantMap &)> &answer) {
    const std::optional<QString> path = mapPath(command);
    if (!path)
        return;
    const std::optional<QVariantMap> map = readMap(*path);
    const QVariant message = map ? StoredValue::forPage(answer(*map)) : QVariant();
    succeed(command, message);
}

void CDVHashmap::set(const PluginCommand &command) {
    const std::optional<QString> path = mapPath(command);
    if (!path)
        return;
    const Argument<QString> key = command.text(1, QStringLiteral("key"));
    if (!key) {
        fail(command, key.error());
        return;
    }
    // The entry as the file will give it back, so that the map kept after the write is exact.
    QString error;
    const std::optional<QVariant> entry =
        PropertyList::normalized(QVariantMap{{*key, command.argument(2)}}, &error);
    // The value is checked before the map is read, so one that a property list cannot hold fails
    // without touching the file.
    if (!entry) {
        fail(command, QStringLiteral("The map was not saved: %1.").arg(error));
        return;
    }
    // Starting from an empty map lets the first set create the file. The insert then merges the
    // one entry: setting b to 3 in {a: 1, b: 2} gives {a: 1, b: 3}.
    QVariantMap map = readMap(*path).value_or(QVariantMap());
    map.insert(entry->toMap());
    write(command, *path, map);
}

void CDVHashmap::get(const PluginCommand &command) {
    const std::optional<QStringList> keys = keysArgument(command);
    if (!keys)
        return;
    // A key that is not in the map gets an explicit null instead of being left out: asking {a: 1}
    // for a and z gives {a: 1, z: null}. A key asked for twice appears once.
    answerRead(command, [&keys](const QVariantMap &map) {
        QVariantMap found;
        for (const QString &key : *keys)
            found.insert(key, map.value(key, QVariant::fromValue(nullptr)));
        return QVariant(found);
    });
}

void CDVHashmap::readKeys(const PluginCommand &command) {
    answerRead(command, [](const QVariantMap &map) { return QVariant(map.keys()); });
}

// QVariantMap lists its values in key order, so each one has the same position as its key in the
// answer of readKeys.
void CDVHashmap::readValues(const PluginCommand &command) {
    answerRead(command, [](const QVariantMap &map) { return QVariant(map.values()); });
}

void CDVHashmap::readAll(const PluginCommand &command) {
    answerRead(command, [](const QVariantMap &map) { return QVariant(map); });
}

void CDVHashmap::remove(const PluginCommand &command) {
    const std::optional<QString> path = mapPath(command);
    if (!path)
        return;
    const std::optional<QStringList> keys = keysArgument(command);
    if (!keys)
        return;
    // Unlike the reads, removing from a missing map is an error. Keys that are not in an existing
    // map are passed over, and removing the last key leaves a file with an empty map.
    std::optional<QVariantMap> map = readMap(*path);
    if (!map) {
        fail(command, QStringLiteral("There is no map named \"%1\".").arg(command.argument(0).toString()));
        return;
    }
    for (const QString &key : *keys)
        map->remove(key);
    write(command, *path, *map);
}

void CDVHashmap::clear(const PluginCommand &command) {
    const std::optional<QString> path = mapPath(command);
    if (!path)
        return;
    // Deletes the file itself, so later reads answer null and not an empty result. A map that is
    // already gone counts as cleared.
    QFile file(*path);
    if (file.exists() && !file.remove()) {
        fail(command, QStringLiteral("The map could not be deleted: %1.").arg(file.errorString()));
        return;
    }
    succeed(command);
}
