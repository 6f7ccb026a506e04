/*
 * Adds a floating button with a small menu to the page controller. viewDidLoad() makes the button
 * when debugging is on, and setDebugView() attaches it and connects its two signals: a tap opens
 * the menu, a drop saves the place that the next load restores. The chosen row loads the sample
 * page, refreshes the top page or opens the scanner, whose result comes back through reloadURL().
 * debugView_ is null while there is no button, so the methods that use it test it first.
 */
#include "app/DebugLumoCoreViewController.h"

#include "app/DragView.h"
#include "app/PopupMenu.h"
#include "app/QrDecoderViewController.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/BuiltInPicture.h"
#include "platform/views/DeviceScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QQuickItem>
#include <QSettings>

namespace {

// The place and size before any drop has been saved: 40 by 40 with its centre at (120, 120).
const QRectF debugButtonFrame(100, 100, 40, 40);
// Above the pages and the navigation bar, so the button floats over pages pushed later too.
constexpr qreal debugButtonZ = 100;

const QString builtInDebugImage = QStringLiteral(":/lumo/platform/views/qml/images/DebugButton.png");

// The application's Debug.png, or our own image when it has none that reads. A reader given a file
// that is not there tries the name with every image plugin's suffix, which loads them all.
QImage debugImage() {
    const QString own =
        QDir(ApplicationFolders::appDir()).filePath(DebugLumoCoreViewController::debugImageName);
    if (!QFileInfo::exists(own))
        return BuiltInPicture::read(builtInDebugImage);
    // Read through a QImageReader rather than straight into a QImage, so the log can say why the
    // file failed.
    QImageReader reader(own);
    const QImage image = reader.read();
    if (!image.isNull())
        return image;
    Log::print(QStringLiteral("Cannot read the debug button image %@: %@"), {own, reader.errorString()});
    return BuiltInPicture::read(builtInDebugImage);
}

} // namespace

void DebugLumoCoreViewController::viewDidLoad() {
    LumoCoreViewController::viewDidLoad();
    if (!isDebug_)
        return;
    auto *button = new DragView(debugButtonFrame);
    button->setImage(debugImage());
    // Must precede the restoring of the place, which moves debugView_ and returns at once while
    // that is null.
    setDebugView(button);
    restoreDebugButtonPlace();
}

// Where the developer last dropped the button, per application (its home); a place outside
// today's view (another device, the other orientation) moves to its nearest edge.
void DebugLumoCoreViewController::restoreDebugButtonPlace() {
    QSettings place(debugButtonPlaceFile(), QSettings::IniFormat);
    const QVariant saved = place.value(QStringLiteral("debugButton/position"));
    // On a first run nothing is stored, the variant is invalid and cannot convert, and the button
    // stays at its initial frame.
    if (!saved.canConvert<QPointF>() || !debugView_)
        return;
    debugView_->moveInside(saved.toPointF());
}

void DebugLumoCoreViewController::saveDebugButtonPlace(const QPointF &position) {
    // The settings object is local, so its destructor writes the change to the file when the
    // method ends. The key must match the one restoreDebugButtonPlace() reads.
    QSettings place(debugButtonPlaceFile(), QSettings::IniFormat);
    place.setValue(QStringLiteral("debugButton/position"), position);
}

QString DebugLumoCoreViewController::debugButtonPlaceFile() {
    return ApplicationFolders::preferencesDir() + QStringLiteral("/lumo-debug.ini");
}

void DebugLumoCoreViewController::setDebugView(DragView *view) {
    // Without this test, setting the current button again would delete it and then go on using it.
    if (view == debugView_)
        return;
    // Deleting the old button also drops its connections, so a replaced one cannot trigger the
    // slots. Passing null just removes the button.
    delete debugView_.data();
    debugView_ = view;
    if (!view)
        return;
    // Both parents are needed: the QObject parent deletes the button along with the view, and the
    // item parent places it in the scene so that it is drawn.
    view->setParent(this->view());
    view->setParentItem(this->view());
    view->setZ(debugButtonZ);
    view->bringToFront();
    connect(view, &DragView::tapped, this, &DebugLumoCoreViewController::handleDebugTap);
    connect(view, &DragView::dropped, this, &DebugLumoCoreViewController::saveDebugButtonPlace);
}

void DebugLumoCoreViewController::handleDebugTap(const QPointF &location) {
    // The order of the rows is fixed by debugMenuRowChosen(), which receives the index: sample
    // page 0, refresh 1, scan 2.
    const QList<PopupMenu::Row> rows{{QStringLiteral("示例页面"), QString()},
                                     {QStringLiteral("刷新页面"), QString()},
                                     {QStringLiteral("扫描二维码"), QString()}};
    // The callback runs when a row is chosen, by which time the controller may be gone; the
    // guarded pointer is then null and the choice is dropped.
    QPointer<DebugLumoCoreViewController> self(this);
    const QRectF button = debugView_ ? QRectF(debugView_->position(), debugView_->size()) : QRectF();
    PopupMenu::show(
        view(), location, button, rows,
        [self](int index) {
            if (self)
                self->debugMenuRowChosen(index);
        },
        [] {});
}

// Acts as a tap on the middle of the button, so it does nothing when the button is not shown.
void DebugLumoCoreViewController::openDebugMenu() {
    if (debugView_)
        handleDebugTap(debugView_->center());
}

void DebugLumoCoreViewController::debugMenuRowChosen(int index) {
    switch (index) {
    case 0:
        // This text has no "http" in it, so reloadURL() takes its www/ branch.
        reloadURL(QStringLiteral("index.html"));
        break;
    case 1:
        refreshViewController();
        break;
    case 2:
        scanCode();
        break;
    default:
        break;
    }
}

void DebugLumoCoreViewController::reloadURL(const QString &text) {
    LumoViewController *current = getCurrentVC();
    if (!current)
        return;
    // Only the text "http" decides, in lower case; any other text loads the sample start page.
    const QUrl url = text.contains(QLatin1String("http")) ? QUrl(text, QUrl::StrictMode)
                                                          : WwwOrigin::url(QStringLiteral("index.html"));
    // Strict parsing refuses malformed text instead of repairing it, so a scanned sentence that
    // merely mentions http is logged here and the current page stays.
    if (!url.isValid()) {
        Log::print(QStringLiteral("Cannot load '%@': it is not a valid location."), {text});
        return;
    }
    current->loadUrl(url);
}

void DebugLumoCoreViewController::scanCode() {
    QPointer<DebugLumoCoreViewController> self(this);
    auto scanner = QrDecoderViewController::create([self](bool success, const QString &text) {
        if (!success)
            return;
        Log::write(text);
        // The test for "http" is made here as well, because reloadURL() answers any other text
        // with the sample page: a scanned "12345" would otherwise replace the current page. Such a
        // text is only logged.
        if (self && text.contains(QLatin1String("http")))
            self->reloadURL(text);
    });
    scanner->navigationItem().title = QStringLiteral("扫一扫");
    scanner->navigationItem().leftButtonTitle = QStringLiteral("取消");
    scanner->navigationItem().rightButtonTitle = QStringLiteral("相册");
    // The scanner is the sole page of its own navigation controller, which is presented over the
    // current page instead of joining the page stack.
    auto wrapper = ViewController::create<NavigationController>();
    wrapper->setViewControllers({scanner}, false);
    presentViewController(wrapper, true);
}

void DebugLumoCoreViewController::setRotation(int orientation) {
    constexpr int landscape = 3;
    // Only the value 3 turns the screen to landscape; any other turns it back. Without a main
    // screen the call has no effect.
    if (DeviceScreen *screen = DeviceScreen::main())
        screen->setLandscape(orientation == landscape);
}
