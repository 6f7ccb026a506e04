/*
 * Renders an error as text, following underlying errors recursively so that each cause appears in
 * full inside its parent.
 */
#include "platform/http/HttpError.h"

#include <QStringDecoder>
#include <QStringList>

const QString HttpError::urlLoadingDomain = QStringLiteral("org.lumo.url-loading");
const QString HttpError::requestDomain = QStringLiteral("org.lumo.http.request");
const QString HttpError::responseDomain = QStringLiteral("org.lumo.http.response-validation");

namespace {

QString bodyDescription(const QByteArray &body) {
    // Stateless makes a character cut off at the body's end count as an error instead of waiting
    // for more bytes. One bad byte turns the whole body to hex: 6f 6b shows as ok, 6f ff as 6f ff.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    const QString shown = decoder.hasError() ? QString::fromLatin1(body.toHex(' ')) : text;
    return QStringLiteral("<%1 bytes: %2>").arg(QString::number(body.size()), shown);
}

} // namespace

QString HttpError::fullDescription() const {
    QStringList items;
    if (!failingUrl.isEmpty())
        items << QStringLiteral("failing location=") + failingUrl.toString(QUrl::FullyEncoded);
    if (response)
        items << QStringLiteral("response=") + response->description();
    if (body)
        items << QStringLiteral("body=") + bodyDescription(*body);
    if (underlying)
        items << QStringLiteral("underlying error=(") + underlying->fullDescription() + u')';
    // One arg() call fills all places at once, so a "%1" inside a message or body is not taken for
    // a placeholder.
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\" UserInfo={%4}")
        .arg(domain, QString::number(code), message, items.join(QStringLiteral(", ")));
}
