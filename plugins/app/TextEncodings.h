#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The text encodings the system knows, each with the platform's string-encoding number that logs
// and choices use, and the converter that reads it. The first six are the ones a user may choose.
class TextEncodings {
public:
    struct Encoding {
        quint64 number;
        QString title;    // as offered to the user
        QByteArray codec; // converter name
    };

    static constexpr quint64 ascii = 1;
    static constexpr quint64 utf8 = 4;
    static constexpr quint64 utf16 = 10;
    static constexpr quint64 utf16BigEndian = 0x90000100;
    static constexpr quint64 gb2312 = 0x80000630;
    static constexpr quint64 gb18030 = 0x80000632;

    // ASCII, UTF-8, UTF-16, UTF-16 BE, GB2312, GB18030_2000, in that order.
    static QList<Encoding> choices();
    static std::optional<Encoding> byNumber(quint64 number);

    // The whole text, or nothing when the bytes are not valid in the encoding (ASCII refuses bytes
    // above 0x7F).
    static std::optional<QString> decode(const QByteArray &bytes, quint64 number);
    // The text with each undecodable sequence as U+FFFD, for showing what could be read.
    static QString decodeReplacing(const QByteArray &bytes, quint64 number);

    struct Detection {
        quint64 number = 0; // 0 when the encoding is none of ours
        std::optional<QString> text;
    };
    // Guesses the encoding of the bytes (a byte-order mark first, then ICU's charset detector) and
    // reads them in it.
    static Detection detect(const QByteArray &bytes);
};
