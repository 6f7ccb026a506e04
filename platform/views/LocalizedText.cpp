/*
 * Looks a key up in the Localizable.strings files of the application's language folders and
 * returns the first match, or the key itself when no file has it. text() goes through
 * folderNames() in order of preference and parses each file with readStrings() until one holds the
 * key. Nothing is cached, so each call reads the profile and the files anew.
 */
#include "platform/views/LocalizedText.h"

#include "platform/device/DeviceProfile.h"
#include "platform/storage/ApplicationFolders.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QString unescaped(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. Elsewhere it is dropped
        // and the next character decides: n and t become newline and tab, others, such as a quote
        // or a second backslash, stand for themselves.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const QChar next = text[++i];
        result += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('t') ? QChar(u'\t') : next;
    }
    return result;
}

// The file's entries; UTF-16 with a byte-order mark or UTF-8. Block comments are skipped.
QHash<QString, QString> readStrings(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QString text = QStringDecoder(encoding).decode(bytes);
    text.remove(
        QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    static const QRegularExpression entry(
        QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"\s*;)re"));
    QHash<QString, QString> strings;
    // When a key occurs twice in the file, the later entry replaces the earlier.
    for (const QRegularExpressionMatch &match : entry.globalMatch(text))
        strings.insert(unescaped(match.captured(1)), unescaped(match.captured(2)));
    return strings;
}

// Each preferred language, then its shorter forms: zh-Hans-CN, zh-Hans, zh.
QStringList folderNames() {
    QStringList names;
    for (QString language : DeviceProfile::current().preferredLanguages) {
        for (; !language.isEmpty(); language = language.section(QLatin1Char('-'), 0, -2)) {
            // Shared short forms are listed once, at their first place: en-US and en-GB give
            // en-US, en, en-GB.
            if (!names.contains(language))
                names << language;
        }
    }
    names << QStringLiteral("Base");
    return names;
}

} // namespace

QString LocalizedText::text(const QString &key) {
    for (const QString &name : folderNames()) {
        const QHash<QString, QString> strings = readStrings(
            ApplicationFolders::appDir() + QStringLiteral("/%1.lproj/Localizable.strings").arg(name));
        const auto found = strings.constFind(key);
        if (found != strings.constEnd())
            return *found;
    }
    return key;
}
