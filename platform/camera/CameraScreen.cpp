/*
 * Ties the shared camera to a QML screen. Once startReading() has activated the reader, each
 * frameChanged leads to showFrame(), which sets a newly numbered picture source on the screen,
 * while texts read go to codeRead(). Frames that arrive while the reader is inactive are not
 * shown.
 */
#include "platform/camera/CameraScreen.h"

#include "platform/camera/CameraImageProvider.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/FrameReader.h"
#include "platform/views/QuickEngine.h"

#include <QQuickItem>

CameraScreen::CameraScreen(CodeReader::Kinds kinds) : reader_(new FrameReader(kinds, this)) {
    connect(reader_, &FrameReader::codeRead, this, [this](const QString &text) { codeRead(text); });
    connect(&CameraSource::shared(), &CameraSource::frameChanged, this, &CameraScreen::showFrame);
}

std::optional<QString> CameraScreen::whyScanningIsUnavailable() {
    if (!CameraSource::shared().isAvailable())
        return CameraSource::unavailableText;
    if (!CodeReader::isAvailable())
        return CodeReader::unavailableText;
    return std::nullopt;
}

QQuickItem *CameraScreen::createScreen(const QUrl &source, const QVariantMap &properties) {
    auto *root = new QQuickItem;
    screen_ = QuickEngine::create(source, root, properties);
    if (screen_) {
        // The root owns the screen; screen_ only watches it and turns null when the root is
        // deleted.
        screen_->setParent(root);
        QuickEngine::fillParent(screen_);
    }
    return root;
}

QQuickItem *CameraScreen::screen() const {
    return screen_;
}

bool CameraScreen::isReading() const {
    return reader_->isActive();
}

void CameraScreen::startReading() {
    // Chosen before activation: with no other user this only records the choice, whereas a later
    // change would restart a running system camera.
    CameraSource::shared().setUsingFrontCamera(false);
    reader_->setActive(true);
    showFrame();
}

void CameraScreen::stopReading() {
    reader_->setActive(false);
}

void CameraScreen::showFrame() {
    if (screen_ && reader_->isActive() && !CameraSource::shared().currentFrame().isNull())
        screen_->setProperty("picture",
                             CameraImageProvider::pictureSource(CameraSource::shared().frameNumber()));
}
