/*
 * Carries a page's dialog to the native alert and the pressed button back to the page. opening()
 * first removes an alert still up, then either shows a new one, whose callback leads to answer(),
 * or answers at once.
 */
#include "core/ChromiumDialogs.h"

#include "core/PageDialog.h"
#include "platform/views/AlertView.h"

#include <QUrl>

ChromiumDialogs::ChromiumDialogs(Command command) : command_(std::move(command)) {}

ChromiumDialogs::~ChromiumDialogs() {
    // The alert's callback holds this object's bare pointer, so a shown alert goes before the
    // object does.
    closed();
}

void ChromiumDialogs::opening(const QJsonObject &params, QQuickItem *view) {
    closed();
    const QString type = params.value(QStringLiteral("type")).toString();
    // Leaving a page is the container's decision, never the page's.
    if (type == QLatin1String("beforeunload")) {
        answer(true);
        return;
    }
    const PageDialog::Kind kind = type == QLatin1String("prompt")    ? PageDialog::Kind::Prompt
                                  : type == QLatin1String("confirm") ? PageDialog::Kind::Confirm
                                                                     : PageDialog::Kind::Alert;
    shown_ = PageDialog::show(view, kind, QUrl(params.value(QStringLiteral("url")).toString()),
                              params.value(QStringLiteral("message")).toString(),
                              params.value(QStringLiteral("defaultPrompt")).toString(),
                              [this](bool accepted, const QString &text) { answer(accepted, text); });
    if (!shown_)
        answer(false);
}

void ChromiumDialogs::closed() {
    if (AlertView *alert = shown_.data()) {
        // Cleared first, so that a closed() reached again from within dismiss() finds nothing to
        // dismiss.
        shown_.clear();
        alert->dismiss();
    }
}

void ChromiumDialogs::answer(bool accept, const QString &text) {
    shown_.clear();
    QJsonObject params{{QStringLiteral("accept"), accept}};
    // An empty text is still sent; only a null one, such as the default argument, leaves
    // promptText out.
    if (accept && !text.isNull())
        params.insert(QStringLiteral("promptText"), text);
    command_(QStringLiteral("Page.handleJavaScriptDialog"), params);
}
