#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class CameraDevice;

// The one camera of the process, shared by every scanner: the system camera (the back camera unless
// the front one is chosen) through the camera module, loaded when the system camera is first asked
// about, or pictures standing in for it, shown one after another every half second, cycling; pictures
// need no module. With pictures the torch is simulated and the front camera shows their mirror
// images. It runs while at least one user has started it.
class CameraSource : public QObject {
    Q_OBJECT
public:
    static constexpr int pictureIntervalMs = 500;
    // What a scanner answers when there is neither a camera nor pictures standing in for one.
    static inline const QString unavailableText = QStringLiteral("No camera is available.");

    static CameraSource &shared();

    // One picture file, or every picture in a folder in name order; none, with the reason, when the
    // path does not exist or holds no readable picture. Needs no running application.
    static QList<QImage> readPictures(const QString &path, QString *error);
    // Shows the pictures of readPictures(); false with the reason when there are none (the source
    // is left as it was).
    bool usePictures(const QString &path, QString *error);
    void useSystemCamera();
    // The pictures standing in for the camera now (none: the system camera), and a return to them
    // with the back camera and the torch off, as at a launch.
    QList<QImage> pictures() const { return pictures_; }
    void restore(const QList<QImage> &pictures);
    bool usesPictures() const { return !pictures_.isEmpty(); }

    bool isAvailable() const;
    bool hasFrontCamera() const;
    bool isUsingFrontCamera() const { return usingFront_; }
    void setUsingFrontCamera(bool front);
    bool hasTorch() const;
    bool isTorchOn() const { return torchOn_; }
    void setTorchOn(bool on);

    void start();
    void stop();
    bool isActive() const { return users_ > 0; }

    // The latest picture and how many have been shown since the process started.
    QImage currentFrame() const { return frame_; }
    quint64 frameNumber() const { return frameNumber_; }

signals:
    void frameChanged(const QImage &frame);
    void torchChanged(bool on);

private:
    CameraSource();

    void startDevice();
    void stopDevice();
    void showPicture();
    void setFrame(const QImage &frame);
    // The system camera, its module loaded on the first call; nullptr when the module cannot be.
    static CameraDevice *systemCamera();

    QList<QImage> pictures_;
    qsizetype pictureIndex_ = 0;
    QTimer pictureTimer_;
    bool systemCameraRunning_ = false;
    int users_ = 0;
    bool usingFront_ = false;
    bool torchOn_ = false;
    QImage frame_;
    quint64 frameNumber_ = 0;
};
