// GLib names struct members "signals", which Qt defines as a macro: include it first.
#include <gio/gio.h>

#include "platform/device/UrlSchemeHandlers.h"

#include "platform/device/OutgoingActivity.h"

#include <QLibrary>

#include <memory>

namespace {

// The desktop's application registry (gio), loaded on first use: linked, it and the libraries it
// brings (gobject, gmodule, libmount, libselinux…) would be mapped at every start, before main.
struct ApplicationRegistry {
    GAppInfo *(*defaultForScheme)(const char *scheme) = nullptr;
    gboolean (*launchDefault)(const char *uri, GAppLaunchContext *context, GError **error) = nullptr;
    void (*unref)(gpointer object) = nullptr;

    bool isLoaded() const { return defaultForScheme && launchDefault && unref; }
};

const ApplicationRegistry &registry() {
    static const ApplicationRegistry functions = [] {
        ApplicationRegistry found;
        QLibrary gio(QStringLiteral("gio-2.0"), 0);
        if (!gio.load())
            return found;
        found.defaultForScheme = reinterpret_cast<decltype(found.defaultForScheme)>(
            gio.resolve("g_app_info_get_default_for_uri_scheme"));
        found.launchDefault =
            reinterpret_cast<decltype(found.launchDefault)>(gio.resolve("g_app_info_launch_default_for_uri"));
        found.unref = reinterpret_cast<decltype(found.unref)>(gio.resolve("g_object_unref"));
        return found;
    }();
    return functions;
}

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
    if (scheme.isEmpty() || !registry().isLoaded())
        return false;
    GAppInfo *handler = registry().defaultForScheme(scheme.toUtf8().constData());
    if (!handler)
        return false;
    registry().unref(handler);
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
    if (!registry().isLoaded()) {
        if (error)
            *error = QStringLiteral("the desktop's application registry (libgio-2.0) cannot be loaded");
        return false;
    }
    GError *failure = nullptr;
    const bool launched = registry().launchDefault(uri.constData(), nullptr, &failure);
    if (!launched && error)
        *error = failure ? QString::fromUtf8(failure->message) : QStringLiteral("no handler");
    if (failure)
        g_error_free(failure);
    return launched;
}
