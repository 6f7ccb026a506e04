/*
 * Composes the Accept-Language and User-Agent values from language, application and device
 * details. A User-Agent that contains non-ASCII characters goes through an ICU transform that each
 * thread creates once and keeps.
 */
#include "platform/http/HttpStandardHeaders.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

constexpr int maxLanguages = 6;

bool isAscii(const QString &text) {
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

QString firstPresent(const QString &preferred, const QString &fallback) {
    return preferred.isEmpty() ? fallback : preferred;
}

// Building the transform takes milliseconds, and every new encoder asks for it.
icu::Transliterator *asciiTransform() {
    // A failed creation is kept as null too, so that thread does not try again and toAscii()
    // returns its input unchanged.
    thread_local const std::unique_ptr<icu::Transliterator> transform = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII; [:^ASCII:] Remove"), UTRANS_FORWARD,
            status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return transform.get();
}

} // namespace

QString HttpStandardHeaders::acceptLanguage(const QStringList &preferredLanguages) {
    QStringList entries;
    for (int n = 0; n < preferredLanguages.size() && n < maxLanguages; ++n) {
        // Weights fall by a tenth per place: "en", "fr" gives "en;q=1, fr;q=0.9". With at most six
        // languages the lowest is 0.5.
        const double weight = (10 - n) / 10.0;
        entries << preferredLanguages.at(n) + QString::asprintf(";q=%0.1g", weight);
    }
    return entries.join(QStringLiteral(", "));
}

std::optional<QString> HttpStandardHeaders::userAgent(const HttpApplicationIdentity &application,
                                                      const DeviceProfile &device) {
    // The bundle identifier stands in for an empty executable name; if both are empty there is no
    // header value at all.
    const QString name = firstPresent(application.executableName, application.bundleIdentifier);
    if (name.isEmpty())
        return std::nullopt;
    const QString version = firstPresent(application.shortVersion, application.buildVersion);
    const QString text =
        QStringLiteral("%1/%2 (%3; iOS %4; Scale/%5)")
            .arg(name, version, device.model, device.systemVersion, QString::asprintf("%0.2f", device.scale));
    return isAscii(text) ? text : toAscii(text);
}

QString HttpStandardHeaders::toAscii(const QString &text) {
    icu::Transliterator *transform = asciiTransform();
    if (!transform)
        return text;
    // QChar and UChar both hold one UTF-16 unit, so the size passed counts units, not characters.
    // The transform may change the length, so the result is measured again.
    icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    transform->transliterate(unicode);
    return QString(reinterpret_cast<const QChar *>(unicode.getBuffer()), unicode.length());
}
