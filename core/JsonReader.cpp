/*
 * Parses JSON text by recursive descent into QVariant values, in one forward pass. read() creates
 * a reader whose cursor, pos_, is shared by all the read methods; readValue() picks one of them by
 * the next character, and lists and maps come back to readValue() for their members. A method that
 * returns false ends the whole parse: nothing backtracks, and the cursor and any partial result
 * are dropped with the reader. Blanks are skipped by the callers, so readValue() expects to stand
 * on the value's first character.
 */
#include "core/JsonReader.h"

#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cmath>
#include <utility>

namespace {

// Bounds the recursion, and with it the stack. The top value has depth 0 and each enclosing list
// or map adds one: a value at depth 256 is still read, one at 257 is declined.
constexpr int maximumDepth = 256;

// ASCII digits only; QChar::isDigit() would also accept the digits of other scripts, which JSON
// does not allow.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexValue(QChar c) {
    if (isDigit(c))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// What a one-letter escape stands for; 0 for a letter that is not one.
char16_t escapedCharacter(char16_t letter) {
    static constexpr std::array<std::pair<char16_t, char16_t>, 8> escapes{{{u'"', u'"'},
                                                                           {u'\\', u'\\'},
                                                                           {u'/', u'/'},
                                                                           {u'b', u'\b'},
                                                                           {u'f', u'\f'},
                                                                           {u'n', u'\n'},
                                                                           {u'r', u'\r'},
                                                                           {u't', u'\t'}}};
    for (const auto &[escape, meant] : escapes)
        if (escape == letter)
            return meant;
    return 0;
}

} // namespace

// Exactly one value may stand in the text. Empty or blank text fails in readValue(), and "1 2"
// fails the atEnd() check because the cursor stops at the 2.
std::optional<QVariant> JsonReader::read(QStringView text) {
    JsonReader reader(text);
    QVariant value;
    reader.skipBlanks();
    if (!reader.readValue(value, 0))
        return std::nullopt;
    reader.skipBlanks();
    if (!reader.atEnd())
        return std::nullopt;
    return value;
}

// The four blanks that JSON knows. QChar::isSpace() would let others through, such as a no-break
// space.
void JsonReader::skipBlanks() {
    while (!atEnd()) {
        const char16_t c = peek().unicode();
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return;
        ++pos_;
    }
}

bool JsonReader::readValue(QVariant &out, int depth) {
    if (atEnd() || depth > maximumDepth)
        return false;
    switch (peek().unicode()) {
    case u'[':
        return readList(out, depth + 1);
    case u'{':
        return readMap(out, depth + 1);
    case u'"': {
        QString text;
        if (!readText(text))
            return false;
        out = std::move(text);
        return true;
    }
    case u't':
        // Set before the word is checked, which does no harm: when readWord() fails, the value is
        // thrown away.
        out = true;
        return readWord(QLatin1StringView("true"));
    case u'f':
        out = false;
        return readWord(QLatin1StringView("false"));
    case u'n':
        // A valid QVariant that holds a null pointer, so a JSON null differs from a
        // default-constructed, invalid QVariant.
        out = QVariant::fromValue(nullptr);
        return readWord(QLatin1StringView("null"));
    default:
        // Any other character ends up here too; readNumber() declines what does not begin with a
        // minus sign or a digit.
        return readNumber(out);
    }
}

// The members of a list or map up to the closing character, each read by readMember after blanks.
template <typename ReadMember> bool JsonReader::readMembers(QChar closing, ReadMember readMember) {
    ++pos_; // the opening character
    skipBlanks();
    // The empty list or map is settled here, because the loop below demands a member first. That
    // is also why "[1,]" is declined: after the comma, readMember meets the closing bracket.
    if (!atEnd() && peek() == closing) {
        ++pos_;
        return true;
    }
    while (true) {
        skipBlanks();
        if (!readMember())
            return false;
        skipBlanks();
        if (atEnd())
            return false;
        const QChar next = text_.at(pos_++);
        if (next == closing)
            return true;
        if (next != QLatin1Char(','))
            return false;
    }
}

// The depth passed in is already that of the elements. The output is assigned only after the
// closing bracket has been read.
bool JsonReader::readList(QVariant &out, int depth) {
    QVariantList list;
    const bool read = readMembers(QLatin1Char(']'), [&] {
        QVariant element;
        if (!readValue(element, depth))
            return false;
        list.append(std::move(element));
        return true;
    });
    if (read)
        out = std::move(list);
    return read;
}

bool JsonReader::readMap(QVariant &out, int depth) {
    QVariantMap map;
    const bool read = readMembers(QLatin1Char('}'), [&] {
        QString key;
        QVariant value;
        // readText() steps over its first character without looking at it, so the quote has to be
        // checked here.
        if (atEnd() || peek() != QLatin1Char('"') || !readText(key))
            return false;
        skipBlanks();
        if (atEnd() || text_.at(pos_++) != QLatin1Char(':'))
            return false;
        skipBlanks();
        // A repeated key declines the whole text: {"a":1,"a":2} fails after the 2 has been read,
        // instead of one value silently replacing the other.
        if (!readValue(value, depth) || map.contains(key))
            return false;
        map.insert(key, std::move(value));
        return true;
    });
    if (read)
        out = std::move(map);
    return read;
}

// A text in quotes. Runs without escapes are copied whole; a surrogate half must be one of a pair.
bool JsonReader::readText(QString &out) {
    ++pos_; // "
    // Start of the stretch not yet copied to out. For a\nb, with the escape written out, "a" is
    // copied at the backslash, readEscape() adds the newline, and a new run starts at b.
    qsizetype runStart = pos_;
    while (!atEnd()) {
        const QChar c = peek();
        if (c == QLatin1Char('"')) {
            out += text_.sliced(runStart, pos_ - runStart);
            ++pos_;
            return true;
        }
        if (c.unicode() < 0x20)
            return false;
        if (c.isHighSurrogate()) {
            if (pos_ + 1 >= text_.size() || !text_.at(pos_ + 1).isLowSurrogate())
                return false;
            // Steps over both halves at once, so that the low half is not met alone and declined
            // below.
            pos_ += 2;
            continue;
        }
        if (c.isLowSurrogate())
            return false;
        if (c == QLatin1Char('\\')) {
            out += text_.sliced(runStart, pos_ - runStart);
            ++pos_;
            if (!readEscape(out))
                return false;
            runStart = pos_;
            continue;
        }
        ++pos_;
    }
    // The text ended before its closing quote.
    return false;
}

// Starts just after the backslash and leaves the cursor after the escape, where readText() begins
// its next run.
bool JsonReader::readEscape(QString &out) {
    if (atEnd())
        return false;
    const char16_t c = text_.at(pos_++).unicode();
    if (c != u'u') {
        const char16_t meant = escapedCharacter(c);
        if (meant != 0)
            out += QChar(meant);
        return meant != 0;
    }
    if (pos_ + 4 > text_.size())
        return false;
    char16_t code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(text_.at(pos_++));
        if (digit < 0)
            return false;
        // Shifts in one hex digit at a time: 0041 goes 0, 0, 4, 65, which is "A". Four digits fit
        // char16_t exactly.
        code = char16_t(code * 16 + digit);
    }
    // Declines both halves of an escaped pair as well, even when the two together would form a
    // character.
    if (QChar::isSurrogate(code))
        return false;
    out += QChar(code);
    return true;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: a whole number that fits 64 bits is a qlonglong.
bool JsonReader::readNumber(QVariant &out) {
    const qsizetype start = pos_;
    const auto digits = [this] {
        const qsizetype first = pos_;
        while (!atEnd() && isDigit(peek()))
            ++pos_;
        return pos_ > first;
    };
    if (!atEnd() && peek() == QLatin1Char('-'))
        ++pos_;
    if (atEnd() || !isDigit(peek()))
        return false;
    // A leading zero stands alone. In "01" the number ends after the 0, and the caller then
    // declines the 1 because it expects a comma, a closing character or the end.
    if (peek() == QLatin1Char('0'))
        ++pos_;
    else
        digits();
    bool whole = true;
    if (!atEnd() && peek() == QLatin1Char('.')) {
        ++pos_;
        whole = false;
        if (!digits())
            return false;
    }
    if (!atEnd() && (peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))) {
        ++pos_;
        whole = false;
        if (!atEnd() && (peek() == QLatin1Char('+') || peek() == QLatin1Char('-')))
            ++pos_;
        if (!digits())
            return false;
    }
    const QStringView number = text_.sliced(start, pos_ - start);
    bool ok = false;
    // A whole number too large for qlonglong falls through to double: 9223372036854775807 stays
    // exact, while 9223372036854775808 becomes a double. "1.0" and "1e3" are doubles from the
    // start.
    if (whole) {
        const qlonglong value = number.toLongLong(&ok);
        if (ok) {
            out = value;
            return true;
        }
    }
    const double value = number.toDouble(&ok);
    // Numbers beyond the range of double, such as 1e400, are declined rather than turned into
    // infinity.
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Checks only the word itself. In "truex" the word is read, and the caller stops at the x.
bool JsonReader::readWord(QLatin1StringView word) {
    if (!text_.sliced(pos_).startsWith(word))
        return false;
    pos_ += word.size();
    return true;
}
