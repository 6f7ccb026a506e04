#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

// Pictures standing in for the camera, made at test time: codes drawn by qrencode and zint (both
// installed by scripts/install-deps.sh) on a white camera-sized frame, a QR code of empty text (which
// they refuse) laid out by EmptyQrCode, and frames without a code.
class CodePictures {
public:
    enum class Kind { Qr, Ean13, Code128, DataMatrix };

    // A 640 x 480 frame with the code somewhere in it; a null image when the tool failed.
    QImage frame(Kind kind, const QString &text);
    static QImage blankFrame();

    // Writes the frames as 1.png, 2.png, ... into a new folder and returns its path.
    QString folder(const QList<QImage> &frames);
    // Writes one frame and returns the file's path.
    QString file(const QImage &frame);

private:
    // The code as the tool draws it; a null image when the tool failed.
    QImage drawn(Kind kind, const QString &text);

    QTemporaryDir dir_;
    int made_ = 0;
};
