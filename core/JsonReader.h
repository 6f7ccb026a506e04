#pragma once

#include <QStringView>
#include <QVariant>

#include <optional>

// Reads the JSON that pages send (command batches of thousands of commands) straight into the
// values plugins take: maps, lists, texts, whole numbers as qlonglong, other numbers as double,
// booleans and null, exactly as the toolkit's JSON reader gives them. It declines (nothing) what it
// is not sure to read the same way: any text that is not strict JSON, lone or escaped surrogate
// halves, raw control characters in texts, repeated keys, numbers beyond double, nesting deeper
// than 256. Callers hand what it declines to the toolkit's reader, which also says what is wrong.
class JsonReader {
public:
    static std::optional<QVariant> read(QStringView text);

private:
    explicit JsonReader(QStringView text) : text_(text) {}

    bool readValue(QVariant &out, int depth);
    template <typename ReadMember> bool readMembers(QChar closing, ReadMember readMember);
    bool readList(QVariant &out, int depth);
    bool readMap(QVariant &out, int depth);
    bool readText(QString &out);
    bool readEscape(QString &out);
    bool readNumber(QVariant &out);
    bool readWord(QLatin1StringView word);
    void skipBlanks();
    bool atEnd() const { return pos_ >= text_.size(); }
    QChar peek() const { return text_.at(pos_); }

    QStringView text_;
    qsizetype pos_ = 0;
};
