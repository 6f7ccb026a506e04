#include "core/DocumentScripts.h"

namespace {

QStringList &scripts() {
    static QStringList added;
    return added;
}

} // namespace

// Chromium runs a document script in every frame: sub-frames and about: documents are left out here.
void DocumentScripts::add(const QString &source) {
    const QString mainFrameOnly =
        QStringLiteral(
            "(() => {\nif (window.top !== window || location.protocol === 'about:') return;\n%1\n})();")
            .arg(source);
    if (!scripts().contains(mainFrameOnly))
        scripts().append(mainFrameOnly);
}

const QStringList &DocumentScripts::all() {
    return scripts();
}
