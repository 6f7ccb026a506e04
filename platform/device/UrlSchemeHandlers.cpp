// GLib names struct members "signals", which Qt defines as a macro: include it first.
#include <gio/gio.h>

#include "platform/device/UrlSchemeHandlers.h"

#include "platform/device/OutgoingActivity.h"

#include <memory>

namespace {

struct GFreeDeleter {
    void operator()(void *p) const { g_free(p); }
};

// GLib accepts blanks and other stray characters in a location; a valid location holds only the
// characters locations are made of, with every percent sign starting an escape.
bool hasOnlyLocationCharacters(const QByteArray &location) {
    static const QByteArray punctuation = QByteArrayLiteral("-._~:/?#[]@!$&'()*+,;=");
    for (qsizetype i = 0; i < location.size(); ++i) {
        const char c = location.at(i);
        if (c == '%') {
            if (i + 2 >= location.size() || !g_ascii_isxdigit(location.at(i + 1)) ||
                !g_ascii_isxdigit(location.at(i + 2)))
                return false;
            i += 2;
        } else if (!g_ascii_isalnum(c) && !punctuation.contains(c)) {
            return false;
        }
    }
    return true;
}

// The location's scheme, or empty when the text is no valid location.
QString schemeOf(const QByteArray &location) {
    if (location.isEmpty() || !hasOnlyLocationCharacters(location) ||
        !g_uri_is_valid(location.constData(), G_URI_FLAGS_NONE, nullptr))
        return {};
    std::unique_ptr<char, GFreeDeleter> scheme(g_uri_parse_scheme(location.constData()));
    return scheme ? QString::fromUtf8(scheme.get()) : QString();
}

} // namespace

bool UrlSchemeHandlers::canOpen(const QString &location) {
    const QString scheme = schemeOf(location.toUtf8());
    if (scheme.isEmpty())
        return false;
    GAppInfo *handler = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!handler)
        return false;
    g_object_unref(handler);
    return true;
}

bool UrlSchemeHandlers::open(const QString &location, QString *error) {
    emit OutgoingActivity::instance().locationHandedOver(location);
    const QByteArray uri = location.toUtf8();
    if (schemeOf(uri).isEmpty()) {
        if (error)
            *error = QStringLiteral("not a valid location");
        return false;
    }
    GError *failure = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &failure);
    if (!launched && error)
        *error = failure ? QString::fromUtf8(failure->message) : QStringLiteral("no handler");
    if (failure)
        g_error_free(failure);
    return launched;
}
