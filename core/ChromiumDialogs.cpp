#include "core/ChromiumDialogs.h"

#include "platform/views/AlertView.h"

#include <QUrl>

namespace {

// The title a phone's web view gives a page's dialog: the page's file name, else its host.
QString titleFor(const QUrl &page) {
    const QString file = page.fileName();
    return file.isEmpty() ? page.host() : file;
}

} // namespace

ChromiumDialogs::ChromiumDialogs(Command command) : command_(std::move(command)) {}

ChromiumDialogs::~ChromiumDialogs() {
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
    const QString title = titleFor(QUrl(params.value(QStringLiteral("url")).toString()));
    const QString message = params.value(QStringLiteral("message")).toString();
    const QString ok = QStringLiteral("OK");
    const QString cancel = QStringLiteral("Cancel");
    if (type == QLatin1String("prompt"))
        shown_ = AlertView::showWithField(view, title, message,
                                          params.value(QStringLiteral("defaultPrompt")).toString(),
                                          {cancel, ok}, [this](int index, const QString &text) {
                                              answer(index == 1, text.isNull() ? QStringLiteral("") : text);
                                          });
    else if (type == QLatin1String("confirm"))
        shown_ =
            AlertView::show(view, title, message, {cancel, ok}, [this](int index) { answer(index == 1); });
    else
        shown_ = AlertView::show(view, title, message, {ok}, [this](int) { answer(true); });
    if (!shown_)
        answer(false);
}

void ChromiumDialogs::closed() {
    if (AlertView *alert = shown_.data()) {
        shown_.clear();
        alert->dismiss();
    }
}

void ChromiumDialogs::answer(bool accept, const QString &text) {
    shown_.clear();
    QJsonObject params{{QStringLiteral("accept"), accept}};
    if (accept && !text.isNull())
        params.insert(QStringLiteral("promptText"), text);
    command_(QStringLiteral("Page.handleJavaScriptDialog"), params);
}
