#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// What the document viewer shows for one file: the file's text, its picture (turned upright by its
// EXIF orientation), the pages of a PDF, an HTML page, or a note that the file cannot be displayed.
// No file at all gives an empty preview.
class DocumentPreview {
public:
    enum class Kind { Empty, Text, Image, Pdf, Html, Unsupported };

    static DocumentPreview load(const std::optional<QString> &path, int pageWidth);
    // Text read from the file some other way than its own encoding; the title stays the file's.
    static DocumentPreview ofText(const QString &path, const QString &text);

    Kind kind() const { return kind_; }
    QString path() const { return path_; }
    QString fileName() const;
    QString text() const { return text_; }
    // The picture, or one picture per PDF page, rendered pageWidth wide.
    const QList<QImage> &images() const { return images_; }
    static QString kindName(Kind kind);

private:
    void loadText();
    void loadImage();
    void loadPdf(int pageWidth);

    Kind kind_ = Kind::Empty;
    QString path_;
    QString text_;
    QList<QImage> images_;
};
