/*
 * Turns bytes into text by encoding number and guesses the encoding of unlabelled bytes. One table
 * ties each number to a title and a converter name; choices, lookup by number and detection all
 * read it. decode is strict and refuses text with errors, while decodeReplacing keeps what can be
 * read. detect first finds a converter name, then looks for its number and decodes with that name.
 */
#include "plugins/app/TextEncodings.h"

#include <QStringDecoder>

#include <unicode/ucsdet.h>

#include <algorithm>
#include <memory>

namespace {

// The choices first; the rest only name what detection may find.
const QList<TextEncodings::Encoding> &table() {
    // Order matters: the first choiceCount rows are offered to the user, and the position picked
    // there is used as an index. A row meant only for detection belongs after them.
    static const QList<TextEncodings::Encoding> encodings{
        {TextEncodings::ascii, QStringLiteral("ASCII"), "US-ASCII"},
        {TextEncodings::utf8, QStringLiteral("UTF-8"), "UTF-8"},
        {TextEncodings::utf16, QStringLiteral("UTF-16"), "UTF-16"},
        {TextEncodings::utf16BigEndian, QStringLiteral("UTF-16 BE"), "UTF-16BE"},
        {TextEncodings::gb2312, QStringLiteral("GB2312"), "GB2312"},
        {TextEncodings::gb18030, QStringLiteral("GB18030_2000"), "GB18030"},
        {0x94000100, QStringLiteral("UTF-16 LE"), "UTF-16LE"},
        {0x98000100, QStringLiteral("UTF-32 BE"), "UTF-32BE"},
        {0x9c000100, QStringLiteral("UTF-32 LE"), "UTF-32LE"},
        {5, QStringLiteral("ISO Latin 1"), "ISO-8859-1"},
        {12, QStringLiteral("Windows Latin 1"), "windows-1252"},
        {8, QStringLiteral("Shift JIS"), "Shift_JIS"},
        {3, QStringLiteral("EUC-JP"), "EUC-JP"},
        {0x80000940, QStringLiteral("EUC-KR"), "EUC-KR"},
        {0x80000A03, QStringLiteral("Big5"), "Big5"},
    };
    return encodings;
}

constexpr qsizetype choiceCount = 6;

std::optional<QString> decodeWith(const QByteArray &bytes, const QByteArray &codec) {
    QStringDecoder decoder(codec.constData());
    if (!decoder.isValid())
        return std::nullopt;
    // The decoder does its work when its result is converted to QString, so the text must be built
    // before hasError can tell anything.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Returns a converter name, or an empty array when the detector fails or finds no match.
QByteArray detectedCodec(const QByteArray &bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (bytes.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (bytes.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    UErrorCode status = U_ZERO_ERROR;
    // The smart pointer closes the detector on every return path.
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
    if (U_FAILURE(status))
        return {};
    // ICU keeps a pointer to the bytes instead of copying them, so they must outlive the
    // detection. Its calls do nothing once status holds a failure, which lets one check cover
    // both.
    ucsdet_setText(detector.get(), bytes.constData(), int32_t(bytes.size()), &status);
    const UCharsetMatch *match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match)
        return {};
    // The name belongs to the detector; it is copied into the QByteArray before the detector is
    // closed.
    const char *name = ucsdet_getName(match, &status);
    return U_SUCCESS(status) && name ? QByteArray(name) : QByteArray();
}

} // namespace

QList<TextEncodings::Encoding> TextEncodings::choices() {
    return table().first(choiceCount);
}

std::optional<TextEncodings::Encoding> TextEncodings::byNumber(quint64 number) {
    const auto &encodings = table();
    const auto found = std::find_if(encodings.begin(), encodings.end(),
                                    [number](const Encoding &encoding) { return encoding.number == number; });
    if (found == encodings.end())
        return std::nullopt;
    return *found;
}

std::optional<QString> TextEncodings::decode(const QByteArray &bytes, quint64 number) {
    const std::optional<Encoding> encoding = byNumber(number);
    if (!encoding)
        return std::nullopt;
    // Checked by hand because fromLatin1 accepts every byte: 0xE9 would come out as U+00E9 instead
    // of being refused.
    if (number == ascii) {
        if (std::any_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) > 0x7F; }))
            return std::nullopt;
        return QString::fromLatin1(bytes);
    }
    return decodeWith(bytes, encoding->codec);
}

// An unknown number is treated like ASCII: the bytes 41 E9 give "A" followed by U+FFFD. With a
// known number the result is empty if the system has no converter for it.
QString TextEncodings::decodeReplacing(const QByteArray &bytes, quint64 number) {
    const std::optional<Encoding> encoding = byNumber(number);
    if (number == ascii || !encoding) {
        QString text;
        text.reserve(bytes.size());
        for (const char byte : bytes)
            text += uchar(byte) > 0x7F ? QChar(QChar::ReplacementCharacter) : QChar(QLatin1Char(byte));
        return text;
    }
    QStringDecoder decoder(encoding->codec.constData());
    return decoder.isValid() ? decoder.decode(bytes) : QString();
}

// Number and text are found independently: a codec missing from the table leaves the number at 0
// yet may still give text, and a known codec gives no text when the bytes contain errors.
TextEncodings::Detection TextEncodings::detect(const QByteArray &bytes) {
    Detection detection;
    const QByteArray codec = detectedCodec(bytes);
    if (codec.isEmpty())
        return detection;
    for (const Encoding &encoding : table()) {
        if (encoding.codec.compare(codec, Qt::CaseInsensitive) == 0) {
            detection.number = encoding.number;
            break;
        }
    }
    detection.text = decodeWith(bytes, codec);
    return detection;
}
