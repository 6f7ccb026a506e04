/*
 * Shows a page's dialog as an alert view and turns the pressed button's index into the page's
 * answer. Cancel comes first in the button lists, so index 1 means OK; the lists and the index
 * tests must change together.
 */
#include "core/PageDialog.h"

#include "platform/views/AlertView.h"

namespace {

QString titleFor(const QUrl &page) {
    const QString file = page.fileName();
    return file.isEmpty() ? page.host() : file;
}

} // namespace

AlertView *PageDialog::show(QQuickItem *view, Kind kind, const QUrl &page, const QString &message,
                            const QString &defaultText, Answer answer) {
    const QString title = titleFor(page);
    const QString ok = QStringLiteral("OK");
    const QString cancel = QStringLiteral("Cancel");
    switch (kind) {
    case Kind::Prompt:
        return AlertView::showWithField(view, title, message, defaultText, {cancel, ok},
                                        [answer](int index, const QString &text) {
                                            // A null text stands for "no prompt field", so an
                                            // empty field is passed on as "" even when Cancel was
                                            // pressed.
                                            answer(index == 1, text.isNull() ? QStringLiteral("") : text);
                                        });
    case Kind::Confirm:
        return AlertView::show(view, title, message, {cancel, ok},
                               [answer](int index) { answer(index == 1, QString()); });
    case Kind::Alert:
        break;
    }
    // OK is the only button, so the index is ignored.
    return AlertView::show(view, title, message, {ok}, [answer](int) { answer(true, QString()); });
}
