#pragma once

#include <QString>

// A Chromium page's title, kept live. The browser tells no later change of a document's title
// (Target.targetInfoChanged carries it only at navigations), so a watcher run at each document's
// creation tells it through a binding whenever the document's title changes; the history entry's
// title read at load stands for a document whose watcher has told none.
class ChromiumPageTitle {
public:
    // The binding the page-side watcher calls with the new title.
    static constexpr char bindingName[] = "__lumoTitle";
    // The page-side watcher, run at the creation of every document.
    static const QString &pageScript();

    QString text() const { return text_; }
    // A new document in the page's main frame: its watcher has told nothing yet.
    void documentChanged() { told_ = false; }
    void toldByPage(const QString &title);
    void readFromHistory(const QString &title);

private:
    QString text_;
    bool told_ = false;
};
