#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class AlertView;
class QQuickItem;

// A page's alert, confirm or prompt as the native alert view, on either engine: titled as a phone's
// web view titles it (the page's file name, else its host), OK alone or Cancel and OK, a text field
// for a prompt. The button pressed (and the text typed) is the page's answer.
class PageDialog {
public:
    enum class Kind { Alert, Confirm, Prompt };
    // accepted: OK was pressed; text: a prompt's field ("" when left empty), else null.
    using Answer = std::function<void(bool accepted, const QString &text)>;

    // view: the page's item, whose screen the alert covers. Nothing when it cannot be shown: the
    // caller answers the page then, so that it never waits for a screen that is not there.
    static AlertView *show(QQuickItem *view, Kind kind, const QUrl &page, const QString &message,
                           const QString &defaultText, Answer answer);
};
