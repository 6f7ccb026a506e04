#include "core/ChromiumPageTitle.h"

#include "platform/storage/BuiltInText.h"

const QString &ChromiumPageTitle::pageScript() {
    static const QString script = BuiltInText::read(QStringLiteral(":/lumo/core/js/title.js"));
    return script;
}

void ChromiumPageTitle::toldByPage(const QString &title) {
    text_ = title;
    told_ = true;
}

// The answer may come after the watcher's first word, and then holds an older title.
void ChromiumPageTitle::readFromHistory(const QString &title) {
    if (!told_)
        text_ = title;
}
