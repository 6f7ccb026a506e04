/*
 * Turns an optional file path into displayable content. load() chooses a kind from the file and
 * runs the matching loader, which fills text_ or images_. A loader that fails changes the kind to
 * Unsupported, so the kind is final only once load() returns. HTML gets no loader: its preview
 * carries just the path.
 */
#include "plugins/app/DocumentPreview.h"

#include "platform/modules/ModuleLibrary.h"
#include "plugins/app/PdfRenderer.h"
#include "plugins/app/TextEncodings.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

namespace {

// Rendering stops here; longer documents show their first pages.
constexpr int maxPdfPages = 200;

DocumentPreview::Kind kindOf(const QString &path) {
    const QFileInfo info(path);
    // Missing files, directories and unreadable files stop here, before type detection.
    if (!info.isFile() || !info.isReadable())
        return DocumentPreview::Kind::Unsupported;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (type.inherits(QStringLiteral("application/pdf")))
        return DocumentPreview::Kind::Pdf;
    // Must come before the plain text test: HTML also inherits text/plain and would otherwise be
    // shown as source.
    if (type.inherits(QStringLiteral("text/html")))
        return DocumentPreview::Kind::Html;
    if (type.inherits(QStringLiteral("text/plain")))
        return DocumentPreview::Kind::Text;
    // The MIME type alone is not enough; Qt must also have an image reader that recognises the
    // file.
    if (type.name().startsWith(QLatin1String("image/")) && !QImageReader::imageFormat(path).isEmpty())
        return DocumentPreview::Kind::Image;
    return DocumentPreview::Kind::Unsupported;
}

// Rendered pages are transparent where nothing is drawn.
QImage onPaper(const QImage &page) {
    // RGB32 has no alpha and the new image starts uninitialised, so it is filled before the page
    // is drawn over it.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    // The temporary painter ends with this statement, before the image is returned.
    QPainter(&paper).drawImage(0, 0, page);
    return paper;
}

} // namespace

DocumentPreview DocumentPreview::load(const std::optional<QString> &path, int pageWidth) {
    DocumentPreview preview;
    // Leaves the kind at Empty, which differs from a path that cannot be shown.
    if (!path)
        return preview;
    preview.path_ = *path;
    preview.kind_ = kindOf(*path);
    switch (preview.kind_) {
    case Kind::Text:
        preview.loadText();
        break;
    case Kind::Image:
        preview.loadImage();
        break;
    case Kind::Pdf:
        preview.loadPdf(pageWidth);
        break;
    case Kind::Empty:
    case Kind::Html:
    case Kind::Unsupported:
        break;
    }
    return preview;
}

// Opens no file, so the path may name one that kindOf() would reject.
DocumentPreview DocumentPreview::ofText(const QString &path, const QString &text) {
    DocumentPreview preview;
    preview.kind_ = Kind::Text;
    preview.path_ = path;
    preview.text_ = text;
    return preview;
}

QString DocumentPreview::fileName() const {
    return QFileInfo(path_).fileName();
}

QString DocumentPreview::kindName(Kind kind) {
    switch (kind) {
    case Kind::Empty:
        return QStringLiteral("empty");
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::Image:
        return QStringLiteral("image");
    case Kind::Pdf:
        return QStringLiteral("pdf");
    case Kind::Html:
        return QStringLiteral("html");
    case Kind::Unsupported:
        break;
    }
    return QStringLiteral("unsupported");
}

void DocumentPreview::loadText() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        kind_ = Kind::Unsupported;
        return;
    }
    const TextEncodings::Detection detection = TextEncodings::detect(file.readAll());
    // No decoded text means the file cannot be shown as text, whatever its MIME type said.
    if (!detection.text) {
        kind_ = Kind::Unsupported;
        return;
    }
    text_ = *detection.text;
}

void DocumentPreview::loadImage() {
    QImageReader reader(path_);
    // Has to be set before read(), which applies the stored orientation.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // Recognising the format does not prove the picture decodes; a truncated file can still fail
    // here.
    if (image.isNull()) {
        kind_ = Kind::Unsupported;
        return;
    }
    images_.append(image);
}

void DocumentPreview::loadPdf(int pageWidth) {
    const PdfRenderer *renderer = ModuleLibrary::shared<PdfRenderer>();
    // An absent renderer and a failed rendering both become nullopt, so one check below covers
    // both.
    const std::optional<QList<QImage>> pages =
        renderer ? renderer->render(path_, pageWidth, maxPdfPages) : std::nullopt;
    if (!pages) {
        kind_ = Kind::Unsupported;
        return;
    }
    for (const QImage &page : *pages)
        images_.append(onPaper(page));
}
