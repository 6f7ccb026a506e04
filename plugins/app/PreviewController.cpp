/*
 * Moves one item from the data source to a QML screen. Loading the view triggers reloadData, which
 * obtains a DocumentPreview and passes it to show; show registers the pictures with
 * PreviewImageProvider and sets the screen's properties. The registered sources belong to this
 * controller, which releases them when the preview is replaced or the controller goes.
 */
#include "plugins/app/PreviewController.h"

#include "platform/device/DeviceProfile.h"
#include "platform/views/QuickEngine.h"
#include "plugins/app/PreviewImageProvider.h"

#include <QQuickItem>
#include <QUrl>

PreviewController::~PreviewController() {
    // The provider outlives the controller and would otherwise hold these pictures on.
    releaseImages();
}

QQuickItem *PreviewController::createView() {
    auto *root = new QQuickItem;
    screen_ = QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/plugins/app/qml/PreviewScreen.qml")), root);
    if (screen_) {
        screen_->setParent(root);
        QuickEngine::fillParent(screen_);
        // Connected by name because doneClicked is a signal declared in QML, unknown to the C++
        // compiler.
        connect(screen_, SIGNAL(doneClicked()), this, SLOT(doneClicked()));
    }
    return root;
}

void PreviewController::viewDidLoad() {
    reloadData();
}

QQuickItem *PreviewController::navigationBar() const {
    return screen_ ? screen_->findChild<QQuickItem *>(QStringLiteral("previewNavigationBar")) : nullptr;
}

void PreviewController::reloadData() {
    std::optional<QString> item;
    if (dataSource_ && dataSource_->numberOfPreviewItems(this) > 0)
        item = dataSource_->previewItemAt(this, 0);
    // The fallback is asked for only when the source has no item. With no source at all, load gets
    // no path and gives the empty preview.
    if (!item && dataSource_)
        if (const std::optional<DocumentPreview> instead = dataSource_->previewWithoutItem(this)) {
            show(*instead);
            return;
        }
    const DeviceProfile &device = DeviceProfile::current();
    // The width in physical pixels, so PDF pages come out sharp: 390 at a scale of 3 gives 1170.
    show(DocumentPreview::load(item, int(device.screenSize.width() * device.scale)));
}

void PreviewController::show(const DocumentPreview &preview) {
    preview_ = preview;
    releaseImages();
    for (const QImage &image : preview.images())
        imageSources_.append(PreviewImageProvider::add(image));
    if (!screen_)
        return;
    screen_->setProperty("kind", DocumentPreview::kindName(preview.kind()));
    screen_->setProperty("fileName", preview.fileName());
    screen_->setProperty("text", preview.text());
    screen_->setProperty("imageSources", imageSources_);
    // Cleared for the other kinds, so a reload does not leave an earlier HTML page set.
    screen_->setProperty("fileUrl", preview.kind() == DocumentPreview::Kind::Html
                                        ? QUrl::fromLocalFile(preview.path())
                                        : QUrl());
}

void PreviewController::releaseImages() {
    for (const QString &source : std::as_const(imageSources_))
        PreviewImageProvider::release(source);
    imageSources_.clear();
}

void PreviewController::setTitleRightLimit(qreal x) {
    if (screen_)
        screen_->setProperty("titleRightLimit", x);
}

void PreviewController::done() {
    // Does nothing unless the viewer is being presented.
    if (presentingViewController())
        dismissViewController(true);
}
