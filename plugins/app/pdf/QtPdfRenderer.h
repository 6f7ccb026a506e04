#pragma once

#include "plugins/app/PdfRenderer.h"

// Renders PDF pages with Qt Pdf.
class QtPdfRenderer : public PdfRenderer {
public:
    std::optional<QList<QImage>> render(const QString &path, int pageWidth, int maxPages) const override;
};
