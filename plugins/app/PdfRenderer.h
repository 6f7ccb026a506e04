#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// What renders PDF pages for the document preview. Its one implementation, on Qt Pdf, lives in the
// PDF module (plugins/app/pdf), loaded when the first PDF is previewed, so that a start without one
// maps no Qt Pdf.
class PdfRenderer {
public:
    static constexpr const char *moduleFile = "liblumo-pdf.so";
    static constexpr const char *factory = "lumoMakePdfRenderer";

    virtual ~PdfRenderer() = default;
    // The file's first pages up to maxPages, each pageWidth wide, transparent where nothing is
    // drawn (pages without a size are left out); nothing when it is no readable PDF or has no page.
    virtual std::optional<QList<QImage>> render(const QString &path, int pageWidth, int maxPages) const = 0;
};

// The PDF module's factory; the caller owns the renderer.
extern "C" PdfRenderer *lumoMakePdfRenderer();
