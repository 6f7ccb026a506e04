// The scan view and the QR reader on their own: where the scan view places its parts in portrait
// and landscape, its torch switch, what closes it, the QR reader's cancel title, their marks on a
// white picture, and the camera pictures standing in for the camera.
#include "../support/CodePictures.h"
#include "../support/QuickItems.h"
#include "../support/TestApplication.h"
#include "platform/camera/CameraSource.h"
#include "platform/device/DeviceProfile.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/DeviceScreen.h"
#include "plugins/scanners/QrReaderViewController.h"
#include "plugins/scanners/ScanViewController.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Runs the scan view and the QR reader against a device screen, with pictures fed to the shared
// camera source in place of a camera. Before each test a new screen with a root controller is
// built and a blank frame loaded; the tests then look up parts by name and compare their geometry,
// their drawn pixels, the camera's state or the texts the scan callback collected. The camera
// source, the application folder and the device profile are shared by the whole process, so a test
// that switches the folder or the profile puts it back before it checks anything that could end it
// early.
QRectF geometryOf(QQuickItem *item) {
    return item ? QRectF(item->position(), item->size()) : QRectF();
}

QImage whitePicture() {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// How many pixels of the area the mark draws at least 60 grey levels darker than what lies under
// it (the same screen drawn without the mark).
int darkenedPixels(const QImage &withMark, const QImage &withoutMark, const QRect &area) {
    int darkened = 0;
    // The area may reach past the picture's edge, so it is clamped to it. QRect's bottom and right
    // are the last row and column inside, hence the <=. Over white (255), a pixel counts from grey
    // 195 down.
    for (int y = std::max(0, area.top()); y <= std::min(area.bottom(), withMark.height() - 1); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(area.right(), withMark.width() - 1); ++x)
            if (qGray(withMark.pixel(x, y)) <= qGray(withoutMark.pixel(x, y)) - 60)
                ++darkened;
    return darkened;
}

} // namespace

class ScanViewTest : public QObject {
    Q_OBJECT

    CodePictures pictures_;
    std::unique_ptr<DeviceScreen> screen_;
    std::shared_ptr<ViewController> presenter_;
    // Filled by the callback that presentScanView hands to the view, one entry for each answer, so
    // its size also shows a code reported twice.
    QStringList results_;

    // The local shared pointer ends with this call, so the returned pointer is good only as long
    // as the presentation keeps the view alive. Don't use it once the view has closed.
    ScanViewController *presentScanView() {
        auto view = ScanViewController::create([this](const QString &text) { results_ << text; });
        presenter_->presentViewController(view, false);
        return view.get();
    }
    QQuickItem *part(ScanViewController *view, const char *name) {
        return view->view()->findChild<QQuickItem *>(QLatin1String(name));
    }
    // QVERIFY2 in a helper marks the test as failed but returns only from the helper; the calling
    // test runs on.
    void useFrames(const QList<QImage> &frames) {
        QString error;
        QVERIFY2(CameraSource::shared().usePictures(pictures_.folder(frames), &error), qPrintable(error));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the screen or the results of another.
    void init() {
        results_.clear();
        screen_ = std::make_unique<DeviceScreen>(DeviceProfile::phone());
        presenter_ = ViewController::create<ViewController>();
        screen_->setRootViewController(presenter_);
        useFrames({CodePictures::blankFrame()});
    }
    void cleanup() {
        presenter_.reset();
        screen_.reset();
        // Objects given to deleteLater go only when their event is delivered. Sending those events
        // here removes them before the next test builds its screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void placesItsPartsInPortraitAndLandscape_data() {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QRectF>("geometry");
        const QSizeF portrait(375, 667);
        const QSizeF landscape(667, 375);
        // Frame side 0.68 of 375 = 255, centred.
        QTest::newRow("portrait frame") << portrait << "scanFrame" << QRectF(60, 206, 255, 255);
        // The top at 90 plus half of the height of 60 puts the centre at 120; left edge and width
        // are those of the frame.
        QTest::newRow("portrait hint, centre 120 down") << portrait << "scanHint" << QRectF(60, 90, 255, 60);
        // A quarter of 375 is 93.75, less half the button's width of 40 gives 73.75. The vertical
        // centre, 567, lies 100 above the bottom edge.
        QTest::newRow("portrait back, a quarter across") << portrait << "Down" << QRectF(73.75, 547, 40, 40);
        QTest::newRow("portrait back label under it")
            << portrait << "backLabel" << QRectF(63.75, 587, 60, 30);
        // Three quarters of 375 is 281.25, less 20 gives 261.25.
        QTest::newRow("portrait torch, three quarters")
            << portrait << "flashlightButton" << QRectF(261.25, 547, 40, 40);
        QTest::newRow("portrait torch label") << portrait << "torchLabel" << QRectF(251.25, 587, 60, 30);
        QTest::newRow("landscape frame, of the height")
            << landscape << "scanFrame" << QRectF(206, 60, 255, 255);
        // 25 under the frame where the screen leaves room for it, else in the band down to its edge.
        QTest::newRow("landscape hint, under the frame down to the edge")
            << landscape << "scanHint" << QRectF(206, 315, 255, 60);
        // The frame's side is 0.68 of 355 = 241.4 and its bottom edge lies at 298.2. Only 56.8
        // remain below it, less than the hint's usual 60, so the hint takes just that band.
        QTest::newRow("landscape hint below the status bar, the band shorter")
            << QSizeF(667, 355) << "scanHint" << QRectF(212.8, 298.2, 241.4, 56.8);
        // The frame's side is 0.68 of 748 = 508.64 and its bottom edge lies at 628.32. Adding 25
        // gives 653.32, and the hint's 60 end at 713.32, still inside the screen.
        QTest::newRow("tablet landscape hint, 25 under the frame")
            << QSizeF(1024, 748) << "scanHint" << QRectF(257.68, 653.32, 508.64, 60);
        // The button's centre is 100 from the left, so it starts at 80; vertically it is centred
        // on half the height, 187.5.
        QTest::newRow("landscape back, 100 from the left")
            << landscape << "Down" << QRectF(80, 167.5, 40, 40);
        QTest::newRow("landscape back label") << landscape << "backLabel" << QRectF(70, 207.5, 60, 30);
        // 667 less 100 puts the centre at 567, and half the button's width less gives 547.
        QTest::newRow("landscape torch, 100 from the right")
            << landscape << "flashlightButton" << QRectF(547, 167.5, 40, 40);
        QTest::newRow("landscape torch label") << landscape << "torchLabel" << QRectF(537, 207.5, 60, 30);
    }
    void placesItsPartsInPortraitAndLandscape() {
        QFETCH(QSizeF, screen);
        QFETCH(QString, part);
        QFETCH(QRectF, geometry);
        auto view = ScanViewController::create({});
        view->view()->setSize(screen); // a turn of the device resizes the view; the layout follows
        // QRectF compares with a tolerance, so fractions such as 298.2 need not match to the last
        // bit. A part that isn't found gives an empty rectangle and fails the row.
        QCOMPARE(geometryOf(this->part(view.get(), qPrintable(part))), geometry);
    }

    void usesTheApplicationsImagesWhenItHasThem() {
        // With the usual application folder the image comes from the built-in resources; the
        // folder set below holds its own Down.png, which must win over them.
        QVERIFY(ScanViewController::imageSource(QStringLiteral("Down")).startsWith(QStringLiteral("qrc:")));
        const QString appDir = ApplicationFolders::appDir();
        QTemporaryDir ownApp;
        QVERIFY(CodePictures::blankFrame().save(ownApp.filePath(QStringLiteral("Down.png"))));
        ApplicationFolders::setAppDir(ownApp.path());
        const QString source = ScanViewController::imageSource(QStringLiteral("Down"));
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run with the temporary folder.
        ApplicationFolders::setAppDir(appDir);
        QCOMPARE(source, QUrl::fromLocalFile(ownApp.filePath(QStringLiteral("Down.png"))).toString());
    }

    void cancelIsTitledWithTheApplicationsTranslation_data() {
        QTest::addColumn<QString>("strings"); // zh-Hans.lproj/Localizable.strings; empty: none
        QTest::addColumn<QString>("title");
        QTest::newRow("no translation") << ""
                                        << "取消";
        // The file itself holds \"now\" with its backslashes, and the title must show plain
        // quotes. The comment ahead of the entry must not disturb the reading.
        QTest::newRow("translated") << "/* the reader */\n\"取消\" = \"Cancel \\\"now\\\"\";\n"
                                    << "Cancel \"now\"";
        // A table without the key leaves the key itself as the title.
        QTest::newRow("other keys only") << "\"返回\" = \"Back\";"
                                         << "取消";
    }
    void cancelIsTitledWithTheApplicationsTranslation() {
        QFETCH(QString, strings);
        QFETCH(QString, title);
        QTemporaryDir ownApp;
        // The row without a translation writes no file at all, so it covers a missing table, not
        // an empty one.
        if (!strings.isEmpty()) {
            QDir(ownApp.path()).mkpath(QStringLiteral("zh-Hans.lproj"));
            // The file is closed, and its text written out, when this block ends, before the
            // reader is created.
            QFile file(ownApp.filePath(QStringLiteral("zh-Hans.lproj/Localizable.strings")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(strings.toUtf8());
        }
        DeviceProfile profile = DeviceProfile::phone();
        // The preferred language names a region while the folder is plain zh-Hans.lproj, so the
        // translated row passes only if zh-Hans-CN finds zh-Hans.
        profile.preferredLanguages = {QStringLiteral("zh-Hans-CN"), QStringLiteral("en")};
        DeviceProfile::setCurrent(profile);
        const QString appDir = ApplicationFolders::appDir();
        ApplicationFolders::setAppDir(ownApp.path());
        auto reader = QrReaderViewController::create();
        // The view is asked for while the temporary folder and the profile are still set; both are
        // put back right after, ahead of the checks that may return early.
        auto *cancel = reader->view()->findChild<QQuickItem *>(QStringLiteral("qrReaderCancel"));
        ApplicationFolders::setAppDir(appDir);
        DeviceProfile::setCurrent(DeviceProfile::phone());
        QVERIFY(cancel && !cancel->childItems().isEmpty());
        QCOMPARE(cancel->childItems().first()->property("text").toString(), title);
    }

    // White marks on a white camera picture vanish unless something dark lines them.
    void marksShowOnAWhitePicture_data() {
        QTest::addColumn<bool>("qrReader"); // else the scan view
        QTest::addColumn<QString>("part");
        QTest::newRow("QR reader square") << true << "qrReaderSquare";
        QTest::newRow("QR reader camera switch") << true << "qrReaderSwitch";
        QTest::newRow("scan view back button") << false << "Down";
        QTest::newRow("scan view back label") << false << "backLabel";
        QTest::newRow("scan view torch button") << false << "flashlightButton";
        QTest::newRow("scan view torch label") << false << "torchLabel";
        QTest::newRow("scan view hint") << false << "scanHint";
        QTest::newRow("scan view corner mark") << false << "ScanQR1";
    }
    void marksShowOnAWhitePicture() {
        QFETCH(bool, qrReader);
        QFETCH(QString, part);
        useFrames({whitePicture()});
        ViewControllerPtr shown;
        if (qrReader)
            shown = QrReaderViewController::create();
        else
            shown = ScanViewController::create({});
        presenter_->presentViewController(shown, false);
        QQuickItem *root = shown->view();
        // The moving scan line would change the picture between the two renders.
        if (QQuickItem *scanLine = QuickItems::find(root, QStringLiteral("QRCodeScanLine")))
            scanLine->setVisible(false);
        // The mark must be visible to begin with, as hiding it is what makes the second render
        // differ.
        QQuickItem *mark = QuickItems::findVisible(root, part);
        QVERIFY(mark);
        // Three more on each side take in a dark outline or shadow drawn just outside the mark's
        // own bounds.
        const QRect area =
            mark->mapRectToScene(QRectF(QPointF(), mark->size())).adjusted(-3, -3, 3, 3).toRect();
        // The picture is shown: the middle of the screen is white.
        const QPoint middle = root->mapToScene(QPointF(root->width() / 2, root->height() / 2)).toPoint();
        // Tried again until the camera picture has reached the screen; on a background that is
        // still dark the marks would prove nothing.
        QTRY_COMPARE(screen_->grab().pixelColor(middle), QColor(Qt::white));
        QTest::qWait(100); // pictures drawn by a canvas arrive a frame later
        const QImage withMark = screen_->grab();
        mark->setVisible(false);
        // The same screen without the mark is the baseline, so dark parts that belong to something
        // else don't count for it.
        const QImage withoutMark = screen_->grab();
        mark->setVisible(true);
        const int darkened = darkenedPixels(withMark, withoutMark, area);
        QVERIFY2(darkened >= 10, qPrintable(QStringLiteral("%1 pixels darkened in %2 x %3")
                                                .arg(darkened)
                                                .arg(area.width())
                                                .arg(area.height())));
    }

    void torchLabelTurnsGreenWhileOn() {
        ScanViewController *view = presentScanView();
        QQuickItem *label = part(view, "torchLabel");
        QVERIFY(label);
        // Compared below by name, as eight-bit channels (#85eb00), so float rounding in the colour
        // doesn't matter.
        const QColor green = QColor::fromRgbF(0.52f, 0.92f, 0.0f);
        // The last turn leaves the torch on, so that closing the view has a lit torch to put out.
        for (const bool on : {true, false, true}) {
            view->toggleTorch();
            QCOMPARE(view->isTorchOn(), on);
            QCOMPARE(CameraSource::shared().isTorchOn(), on);
            QCOMPARE(label->property("color").value<QColor>().name(),
                     (on ? green : QColor(Qt::white)).name());
        }
        view->back(); // closing stops the camera and with it the torch
        QTRY_VERIFY(!presenter_->presentedViewController());
        QVERIFY(!CameraSource::shared().isTorchOn());
    }

    void firstCodeAnswersOnceThenCloses() {
        CodePictures codes;
        // The first picture holds no code, so the reader has to go on past an empty frame. The
        // pictures repeat, so the same code can come round again.
        useFrames({CodePictures::blankFrame(),
                   codes.frame(CodePictures::Kind::Ean13, QStringLiteral("9780201379624"))});
        QVERIFY(!screen_->isStatusBarHidden());
        ScanViewController *view = presentScanView();
        QVERIFY(screen_->isStatusBarHidden());
        QVERIFY(view->isReading());
        QTRY_COMPARE_WITH_TIMEOUT(results_, QStringList{QStringLiteral("9780201379624")}, 10000);
        // Reading and camera have stopped by the time the answer is seen, without waiting for the
        // view to finish closing.
        QVERIFY(!view->isReading());
        QVERIFY(!CameraSource::shared().isActive());
        QTRY_VERIFY(!presenter_->presentedViewController());
        QVERIFY(!screen_->isStatusBarHidden());
        // Checked again once the view is gone, since a second answer could have come while it was
        // closing.
        QCOMPARE(results_.size(), 1);
    }

    void backClosesWithoutAResult() {
        ScanViewController *view = presentScanView();
        view->back();
        QTRY_VERIFY(!presenter_->presentedViewController());
        QVERIFY(results_.isEmpty());
        QVERIFY(!CameraSource::shared().isActive());
    }

    void picturesStandInForTheCamera() {
        CameraSource &camera = CameraSource::shared();
        QString error;
        // A missing path and a folder without pictures are both refused, each with its own error
        // text.
        QVERIFY(
            !camera.usePictures(QDir::temp().filePath(QStringLiteral("lumo-no-such-picture.png")), &error));
        QVERIFY(error.contains(QStringLiteral("does not exist")));
        QTemporaryDir empty;
        QVERIFY(!camera.usePictures(empty.path(), &error));
        QVERIFY(error.contains(QStringLiteral("no readable")));

        QImage red(64, 48, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage marked = red;
        marked.setPixelColor(0, 0, Qt::blue); // mirrored, the mark moves to the right edge
        useFrames({marked, red});
        QVERIFY(camera.hasFrontCamera() && camera.hasTorch());
        camera.start();
        QCOMPARE(camera.currentFrame().pixelColor(0, 0), QColor(Qt::blue));
        camera.setUsingFrontCamera(true);
        // The picture is 64 wide, so mirroring moves the mark from column 0 to column 63.
        QCOMPARE(camera.currentFrame().pixelColor(63, 0), QColor(Qt::blue));
        camera.setUsingFrontCamera(false);
        const quint64 shown = camera.frameNumber();
        // With two pictures, two steps on from either one must pass the end of the list.
        QTRY_VERIFY(camera.frameNumber() >= shown + 2); // cycles on past the last picture
        camera.stop();
        QVERIFY(!camera.isActive());

        // A folder shows its pictures in name order, numbers by their value.
        QTemporaryDir numbered;
        // Sorted as text, 10 would come before 2; by value 2.png is first, and it is the one with
        // the blue mark. PNG keeps that single pixel exact.
        QVERIFY(red.save(numbered.filePath(QStringLiteral("10.png"))));
        QVERIFY(marked.save(numbered.filePath(QStringLiteral("2.png"))));
        const QList<QImage> inOrder = CameraSource::readPictures(numbered.path(), &error);
        QCOMPARE(inOrder.size(), 2);
        QCOMPARE(inOrder.first().pixelColor(0, 0), QColor(Qt::blue));
    }
};

LUMO_TEST_MAIN(ScanViewTest)
#include "tst_scanview.moc"
