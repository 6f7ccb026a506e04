/*
 * Makes test images of codes by running command-line tools and reading back the files they write.
 * frame() centres such a drawing on a blank frame, and folder() and file() turn frames into paths
 * for code that reads from disk. All files share one temporary directory, which is deleted with
 * the object, so it has to outlive every use of the paths.
 */
#include "CodePictures.h"

#include "EmptyQrCode.h"

#include <QDir>
#include <QPainter>
#include <QProcess>

namespace {

QStringList toolArguments(CodePictures::Kind kind, const QString &text, const QString &output) {
    // Kinds not named here share the last number; drawn() sends Qr to qrencode, so only DataMatrix
    // gets there.
    const QString symbology = kind == CodePictures::Kind::Ean13     ? QStringLiteral("13")
                              : kind == CodePictures::Kind::Code128 ? QStringLiteral("20")
                                                                    : QStringLiteral("71");
    // A Data Matrix symbol is small: drawn larger, like one held close to the camera.
    const QString scale = kind == CodePictures::Kind::DataMatrix ? QStringLiteral("4") : QStringLiteral("2");
    return {QStringLiteral("-b"), symbology, QStringLiteral("--scale"), scale,
            QStringLiteral("-o"), output,    QStringLiteral("-d"),      text};
}

} // namespace

QImage CodePictures::blankFrame() {
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(235, 235, 230));
    return frame;
}

QImage CodePictures::frame(Kind kind, const QString &text) {
    const QImage picture = kind == Kind::Qr && text.isEmpty() ? EmptyQrCode::picture(4) : drawn(kind, text);
    if (picture.isNull())
        return QImage();
    QImage result = blankFrame();
    QPainter painter(&result);
    // Wide drawings shrink to 560 pixels, leaving 40 on each side of the 640; narrower ones keep
    // their size.
    const QImage fitted = picture.width() > 560 ? picture.scaledToWidth(560) : picture;
    painter.drawImage((result.width() - fitted.width()) / 2, (result.height() - fitted.height()) / 2, fitted);
    return result;
}

QImage CodePictures::drawn(Kind kind, const QString &text) {
    // The counter is shared with folder() and file() and only grows, so no path is used twice.
    const QString code = dir_.filePath(QStringLiteral("code%1.png").arg(++made_));
    const int status =
        kind == Kind::Qr
            ? QProcess::execute(QStringLiteral("qrencode"),
                                {QStringLiteral("-s"), QStringLiteral("4"), QStringLiteral("-o"), code, text})
            : QProcess::execute(QStringLiteral("zint"), toolArguments(kind, text, code));
    // A tool that is missing, crashes or reports an error gives a nonzero status, hence a null
    // image.
    return status == 0 ? QImage(code) : QImage();
}

QString CodePictures::folder(const QList<QImage> &frames) {
    const QString path = dir_.filePath(QStringLiteral("frames%1").arg(++made_));
    QDir().mkpath(path);
    for (qsizetype i = 0; i < frames.size(); ++i)
        frames.at(i).save(QDir(path).filePath(QStringLiteral("%1.png").arg(i + 1)));
    return path;
}

QString CodePictures::file(const QImage &frame) {
    const QString path = dir_.filePath(QStringLiteral("frame%1.png").arg(++made_));
    frame.save(path);
    return path;
}
