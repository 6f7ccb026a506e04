#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Writes a value straight into the XML form of a property list, laid out byte for byte as libplist
// lays it out (tabs, base64 lines, %.17g reals), without building libplist's tree: for large maps
// the tree and its printer cost several times the text itself. Kinds as PropertyList describes.
class PropertyListXmlWriter {
public:
    // The whole document; nothing, with the reason in error, when the value cannot be held.
    static std::optional<QByteArray> write(const QVariant &value, QString *error = nullptr);

private:
    // Where a value sits inside the whole one; spelled out only when something there is refused.
    struct Place {
        const Place *parent = nullptr;
        const QString *key = nullptr;
        qsizetype index = 0;

        QString path() const;
        QString shown() const;
    };

    bool value(const QVariant &value, const Place &place, int depth);
    bool fail(const QString &text);
    void indent(int depth);
    void element(const char *tag, const QByteArray &content, int depth);
    void escaped(const QString &text);
    void number(double value, int depth);
    bool text(const QString &value, const Place &place, int depth);
    void data(const QByteArray &bytes, int depth);
    bool date(const QDateTime &value, const Place &place, int depth);
    bool array(const QVariantList &list, const Place &place, int depth);
    bool dict(const QVariantMap &map, const Place &place, int depth);

    QByteArray out_;
    QString error_;
};
