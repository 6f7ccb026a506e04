/*
 * Runs a QR scanner screen that takes its code from the camera or from a picture in the album. A
 * code read, a picture chosen and a cancel each end the screen; finished_ lets only the first of
 * them act, and each stops the reading before close() dismisses the screen. The album's folder is
 * written to the settings as it changes and read back the first time the album opens.
 */
#include "app/QrDecoderViewController.h"

#include "app/QrDecoderAlbum.h"
#include "core/Log.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/QrCodeReader.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/AlertView.h"
#include "platform/views/NavigationController.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString albumFolderKey = QStringLiteral("qrAlbum/folder");

QString debugSettingsFile() {
    return ApplicationFolders::preferencesDir() + QStringLiteral("/lumo-debug.ini");
}

// Where the album was last left for this application (kept in its home), else the user's pictures
// folder, or the home folder when there is none.
QString pictureFolder() {
    const QString left =
        QSettings(debugSettingsFile(), QSettings::IniFormat).value(albumFolderKey).toString();
    // The remembered folder may have been removed since, so it counts only while it exists.
    if (!left.isEmpty() && QDir(left).exists())
        return left;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

} // namespace

std::shared_ptr<QrDecoderViewController> QrDecoderViewController::create(Completion completion) {
    return ViewController::create<QrDecoderViewController>(std::move(completion));
}

QrDecoderViewController::QrDecoderViewController(Completion completion)
    : CameraScreen(CodeReader::Kinds::Qr), completion_(std::move(completion)),
      hasCamera_(CameraSource::shared().isAvailable()), album_(new QrDecoderAlbum(this)) {
    connect(album_, &QrDecoderAlbum::pictureChosen, this, &QrDecoderViewController::readPictureFile);
    connect(album_, &QrDecoderAlbum::folderChanged, this, [album = album_] {
        QSettings(debugSettingsFile(), QSettings::IniFormat).setValue(albumFolderKey, album->folder());
    });
    // The album has its own bars: the scanner's bar (its cancel, its album button) goes while it shows.
    connect(album_, &QrDecoderAlbum::shownChanged, this, [this] {
        // The wrapper is looked up at each change, and there may be none.
        if (NavigationController *wrapper = navigationController())
            wrapper->setNavigationBarHidden(album_->isShown());
    });
    navigationItem().leftAction = [this] { cancel(); };
    navigationItem().rightAction = [this] { pickPicture(); };
}

QQuickItem *QrDecoderViewController::createView() {
    return createScreen(
        QUrl(QStringLiteral("qrc:/lumo/app/qml/QrDecoderView.qml")),
        {{QStringLiteral("hasCamera"), hasCamera_}, {QStringLiteral("album"), QVariant::fromValue(album_)}});
}

void QrDecoderViewController::viewDidLoad() {
    // Without a camera no reading starts, and the album is the way to a code.
    if (hasCamera_)
        startReading();
}

void QrDecoderViewController::codeRead(const QString &text) {
    if (finished_)
        return;
    finished_ = true;
    stopReading();
    // The result is handed over as part of close(), through a copy of the completion, so the
    // lambda does not need this controller to be alive. An empty text is reported as a failure.
    close(false, [completion = completion_, text] {
        if (completion)
            completion(!text.isEmpty(), text);
    });
}

void QrDecoderViewController::readPictureFile(const QString &path) {
    if (finished_)
        return;
    finished_ = true;
    stopReading();
    const std::optional<QString> text = QrCodeReader::readFile(path);
    // Whoever the screen goes back to hears why nothing happens.
    QQuickItem *below = nullptr;
    // Taken before close(), while the link to the presenting controller is still there to follow.
    if (const ViewController *shown = presentedScreen(); shown && shown->presentingViewController())
        below = shown->presentingViewController()->view();
    if (!text)
        Log::print(QStringLiteral("The picture %@ holds no QR code."), {path});
    // Here the completion runs before the screen is dismissed, unlike after a camera read. A
    // picture without a code gives false and an empty text.
    if (completion_)
        completion_(text.has_value(), text.value_or(QString()));
    close(false);
    // Shown on the view underneath and only after close(), as this screen is the one going away.
    if (!text && below)
        AlertView::show(below, noCodeTitle, QFileInfo(path).fileName(), {QStringLiteral("好")});
}

void QrDecoderViewController::pickPicture() {
    if (finished_)
        return;
    // Within one scanner the album reopens where it was left; the saved or default folder serves
    // only the first time.
    album_->show(album_->folder().isEmpty() ? pictureFolder() : album_->folder());
}

// Leaves without calling the completion, so the caller hears nothing of a cancel.
void QrDecoderViewController::cancel() {
    if (finished_)
        return;
    finished_ = true;
    stopReading();
    close(true);
}

// When a navigation controller was presented around this screen, that wrapper has to be dismissed,
// not the page inside it.
ViewController *QrDecoderViewController::presentedScreen() {
    NavigationController *wrapper = navigationController();
    if (wrapper && wrapper->presentingViewController())
        return wrapper;
    return this;
}

void QrDecoderViewController::close(bool animated, std::function<void()> done) {
    ViewController *shown = presentedScreen();
    if (shown->presentingViewController()) {
        shown->dismissViewController(animated, std::move(done));
        return;
    }
    // With nothing presented there is nothing to dismiss, but the callback still has to run, or a
    // code that was read would never reach the completion.
    if (done)
        done();
}
