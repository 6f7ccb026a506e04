#include "plugins/app/pdf/QtPdfRenderer.h"

#include <QPdfDocument>

#include <algorithm>

extern "C" Q_DECL_EXPORT PdfRenderer *lumoMakePdfRenderer() {
    return new QtPdfRenderer;
}

std::optional<QList<QImage>> QtPdfRenderer::render(const QString &path, int pageWidth, int maxPages) const {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() == 0)
        return std::nullopt;
    QList<QImage> pages;
    const int count = std::min(document.pageCount(), maxPages);
    for (int page = 0; page < count; ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (points.isEmpty())
            continue;
        const QSize size(pageWidth, qRound(pageWidth * points.height() / points.width()));
        pages.append(document.render(page, size));
    }
    return pages;
}
