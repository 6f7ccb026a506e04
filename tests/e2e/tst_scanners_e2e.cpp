// Both code scanners through the real bridge, with pictures made at test time standing in for the
// camera: what each page receives, and that leaving a scanner sends nothing.
#include "../support/CodePictures.h"
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "platform/camera/CameraSource.h"
#include "platform/device/DeviceProfile.h"
#include "platform/views/DeviceScreen.h"
#include "plugins/scanners/BarcodeScannerPlugin.h"
#include "plugins/scanners/QrReaderViewController.h"
#include "plugins/scanners/ScanViewController.h"

// Feeds generated code pictures to the shared camera source, starts scans from page scripts and
// compares what each page is told. A case sets the frames, calls startScan() and keeps the index
// it returns, then reads that entry with outcome() or proves it still open with stillUnanswered().
// The QR reader is one shared object presented by the calling page, while the scan view is
// presented by the core controller, so the two are looked for in different places. Harness, camera
// source and device profile outlive a case; cleanup() closes scanners, restores the phone profile
// and pops extra pages.
class ScannersE2eTest : public QObject {
    Q_OBJECT

    CodePictures pictures_;
    std::unique_ptr<PageHarness> harness_;

    // A null picture means that the tool drawing the code is not installed, and the check names it
    // before an empty frame could look like a failed scan.
    void useFrames(const QList<QImage> &frames) {
        for (const QImage &frame : frames)
            QVERIFY2(!frame.isNull(), "qrencode or zint is missing (scripts/install-deps.sh installs them)");
        QString error;
        QVERIFY2(CameraSource::shared().usePictures(pictures_.folder(frames), &error), qPrintable(error));
    }
    // Starts a scan in the page and returns the index of its outcome in window.outcomes.
    int startScan(LumoViewController *page, const QString &service) {
        // The index comes from the page because its list of outcomes keeps growing across cases:
        // the start page is shared, so a later scan does not begin at 0.
        return harness_->run(page, QStringLiteral("window.call('%1', 'scan', [])").arg(service)).toInt();
    }
    QVariantMap outcome(LumoViewController *page, int index, int timeoutMs = 10000) {
        const QString entry = QStringLiteral("window.outcomes[%1]").arg(index);
        // The wait may run out without an error here. The entry is then returned with done still
        // false, and the comparison in the caller fails.
        harness_->waitFor(page, entry + QStringLiteral(".done"), timeoutMs);
        return harness_->run(page, entry).toMap();
    }
    // True when the page's outcome is still open after the bridge has answered a later call.
    bool stillUnanswered(LumoViewController *page, int index) {
        // Without an answered echo nothing is known about the scan, so a silent bridge returns
        // false instead of passing as "no answer".
        if (!harness_->call(page, "Test", "echo", "[0]").value("done").toBool())
            return false;
        return !harness_->run(page, QStringLiteral("window.outcomes[%1].done").arg(index)).toBool();
    }
    QrReaderViewController &reader() { return *BarcodeScannerPlugin::sharedReader(); }
    // Null while nothing, or a controller of another kind, is presented, which lets callers poll
    // it until the scan view is up.
    ScanViewController *scanView() {
        return qobject_cast<ScanViewController *>(harness_->core()->presentedViewController());
    }
    // Callers compare whole maps, so an outcome must hold exactly these four entries; an extra or
    // missing one fails too.
    static QVariantMap answer(const QString &kind, const QString &message) {
        return {{"done", true}, {"kind", kind}, {"type", "string"}, {"message", message}};
    }

private slots:
    void initTestCase() { harness_ = std::make_unique<PageHarness>(); }
    void cleanupTestCase() {
        harness_.reset();
        // The camera source is shared by the whole process, so the generated pictures are taken
        // out again at the end.
        CameraSource::shared().useSystemCamera();
    }
    void cleanup() {
        // A scanner answers while it closes: let it finish before the next case.
        QTRY_VERIFY(!harness_->core()->presentedViewController());
        // Both places are checked since the scan view hangs on the core controller and the QR
        // reader on a page. This comes before the pops below, so no page is removed while it still
        // presents the reader.
        QTRY_VERIFY(!reader().presentingViewController());
        // Undoes the system versions set by the last cases; a profile left at 6.1.3 would make the
        // following QR scans fail.
        DeviceProfile::setCurrent(DeviceProfile::phone());
        while (harness_->core()->pageStack().size() > 1)
            harness_->core()->pop(std::nullopt);
    }

    // A code's text exactly; a code that holds no text is an error.
    void qrReaderAnswersTheTextExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("answered");
        const QString location = QStringLiteral("https://127.0.0.1:8443/dev/index.html?a=1&b=2");
        const QString lines = QStringLiteral("扫一扫\n第二行 'quoted' \"text\"\r\nend");
        QTest::newRow("location") << location << answer("success", location);
        QTest::newRow("non-ASCII and line breaks") << lines << answer("success", lines);
        // The code itself is readable but its content is empty, which is answered as an error
        // rather than as a success with empty text.
        QTest::newRow("empty") << QString() << answer("error", "抱歉,什么都没扫描到!");
    }
    void qrReaderAnswersTheTextExactly() {
        QFETCH(QString, text);
        QFETCH(QVariantMap, answered);
        useFrames({pictures_.frame(CodePictures::Kind::Qr, text)});
        LumoViewController *page = harness_->page(0);
        const int index = startScan(page, "BarcodeScanner");
        QCOMPARE(outcome(page, index), answered);
        QVERIFY(!reader().presentingViewController()); // dismissed before the answer
        QVERIFY(!reader().isReading());
    }

    void twoPagesShareOneReaderWithTheirOwnAnswers() {
        LumoViewController *first = harness_->page(0);
        useFrames({pictures_.frame(CodePictures::Kind::Qr, QStringLiteral("for the first page"))});
        const int firstIndex = startScan(first, "BarcodeScanner");
        QCOMPARE(outcome(first, firstIndex), answer("success", "for the first page"));
        // Kept to compare addresses after the second scan: both pages have to get the same reader
        // object.
        QrReaderViewController *used = &reader();

        harness_->push(QStringLiteral("second.html"));
        LumoViewController *second = harness_->page(1);
        useFrames({pictures_.frame(CodePictures::Kind::Qr, QStringLiteral("for the second page"))});
        const int secondIndex = startScan(second, "BarcodeScanner");
        // Checked before the answer is awaited, because the reader is dismissed before it answers
        // and would then have no presenter.
        QTRY_COMPARE(reader().presentingViewController(), static_cast<ViewController *>(second));
        QCOMPARE(&reader(), used);
        QCOMPARE(outcome(second, secondIndex), answer("success", "for the second page"));
        // The second scan added nothing to the first page's list. If the first scan had index 4,
        // the length is still 5.
        QCOMPARE(harness_->run(first, QStringLiteral("window.outcomes.length")).toInt(), firstIndex + 1);
    }

    // One reader serves all pages: a scan started while it is up takes it over, and the code goes to
    // the page that started it.
    void aScanWhileTheReaderIsUpTakesItOver() {
        LumoViewController *first = harness_->page(0);
        // A blank frame holds no code, so the reader stays up and keeps reading until the pictures
        // are changed.
        useFrames({CodePictures::blankFrame()});
        const int firstIndex = startScan(first, "BarcodeScanner");
        QTRY_VERIFY(reader().isReading());
        QCOMPARE(reader().presentingViewController(), static_cast<ViewController *>(first));

        harness_->push(QStringLiteral("second.html"));
        LumoViewController *second = harness_->page(1);
        const int secondIndex = startScan(second, "BarcodeScanner");
        // The answered echo also shows that the second scan has been started, so the readable
        // picture set next goes to the new owner and not to the first page.
        QVERIFY(stillUnanswered(second, secondIndex));
        // Replaces the pictures while the reader is running; the scan in progress picks up the new
        // frame.
        useFrames({pictures_.frame(CodePictures::Kind::Qr, QStringLiteral("taken over"))});
        QCOMPARE(outcome(second, secondIndex), answer("success", "taken over"));
        // The scan that was taken over gets neither a result nor an error: its outcome stays open.
        QVERIFY(stillUnanswered(first, firstIndex));
    }

    void leavingAScannerSendsNothing_data() {
        QTest::addColumn<QString>("service");
        QTest::newRow("QR reader, cancel") << "BarcodeScanner";
        QTest::newRow("scan view, back") << "Scanner";
    }
    void leavingAScannerSendsNothing() {
        QFETCH(QString, service);
        useFrames({CodePictures::blankFrame()});
        LumoViewController *page = harness_->page(0);
        const int index = startScan(page, service);
        // Each scanner is left in its own way, back() for the scan view and cancel() for the
        // reader, and only once it is really up; leaving earlier would test nothing.
        if (service == QLatin1String("Scanner")) {
            QTRY_VERIFY(scanView());
            scanView()->back();
            QTRY_VERIFY(!harness_->core()->presentedViewController());
        } else {
            QTRY_VERIFY(reader().isReading());
            reader().cancel();
            QTRY_VERIFY(!reader().presentingViewController());
            QVERIFY(!reader().isReading());
        }
        // Leaving has to release the camera as well as close the view.
        QVERIFY(!CameraSource::shared().isActive());
        QVERIFY(stillUnanswered(page, index));
    }

    void scanViewReadsBarcodes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The kind travels through the data table as an int and is cast back to the enum when the
        // frame is drawn.
        QTest::newRow("EAN-13 digits") << int(CodePictures::Kind::Ean13) << "9780201379624";
        QTest::newRow("Code 128") << int(CodePictures::Kind::Code128) << "LUMO-128/abc";
        QTest::newRow("Data Matrix") << int(CodePictures::Kind::DataMatrix) << "Data Matrix 数据";
        QTest::newRow("QR") << int(CodePictures::Kind::Qr) << "qr from the scan view";
    }
    void scanViewReadsBarcodes() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        useFrames({pictures_.frame(CodePictures::Kind(kind), text)});
        LumoViewController *page = harness_->page(0);
        const int index = startScan(page, "Scanner");
        QCOMPARE(outcome(page, index), answer("success", text));
        // Polled, because the scan view may still be closing when its answer arrives. The QR
        // reader case can check at once, as that reader is gone before it answers.
        QTRY_VERIFY(!harness_->core()->presentedViewController());
        QVERIFY(!harness_->screen()->isStatusBarHidden());
    }

    void codeOnlyInTheThirdPicture() {
        useFrames({CodePictures::blankFrame(), CodePictures::blankFrame(),
                   pictures_.frame(CodePictures::Kind::Ean13, QStringLiteral("4006381333931"))});
        LumoViewController *page = harness_->page(0);
        // The frame counter runs on across cases, so the difference counts: starting at 40, it has
        // to reach at least 43, two blank frames and the one with the code.
        const quint64 before = CameraSource::shared().frameNumber();
        const int index = startScan(page, "Scanner");
        QCOMPARE(outcome(page, index), answer("success", "4006381333931"));
        QVERIFY(CameraSource::shared().frameNumber() >= before + 3);
    }

    void withoutACameraBothAnswerAnError_data() {
        QTest::addColumn<QString>("service");
        QTest::newRow("QR reader") << "BarcodeScanner";
        QTest::newRow("scan view") << "Scanner";
    }
    void withoutACameraBothAnswerAnError() {
        QFETCH(QString, service);
        CameraSource::shared().useSystemCamera();
        // The error can be provoked only where no real camera exists, so other machines skip the
        // case.
        if (CameraSource::shared().isAvailable())
            QSKIP("this machine has a camera");
        LumoViewController *page = harness_->page(0);
        QCOMPARE(outcome(page, startScan(page, service)), answer("error", "No camera is available."));
        // Neither presenter holds a scanner: the error is given without leaving one on screen.
        QVERIFY(!harness_->core()->presentedViewController());
        QVERIFY(!page->presentedViewController());
    }

    void systemVersionIsReadFromItsLeadingDigits_data() {
        QTest::addColumn<QString>("systemVersion");
        QTest::addColumn<double>("wanted");
        QTest::addColumn<bool>("reached");
        // Reading stops at the second dot, so "10.3.1" counts as 10.3, which reaches 10.3 but not
        // 10.4. In the same way "16.0 beta" counts as 16.0, and text without leading digits does
        // not reach 7.0.
        QTest::newRow("10.3.1 reads as 10.3") << "10.3.1" << 10.3 << true;
        QTest::newRow("10.3.1 is below 10.4") << "10.3.1" << 10.4 << false;
        QTest::newRow("whole number") << "7" << 7.0 << true;
        QTest::newRow("below 7.0") << "6.1.3" << 7.0 << false;
        QTest::newRow("trailing text") << "16.0 beta" << 7.0 << true;
        QTest::newRow("no digits") << "unknown" << 7.0 << false;
    }
    void systemVersionIsReadFromItsLeadingDigits() {
        QFETCH(QString, systemVersion);
        QFETCH(double, wanted);
        QFETCH(bool, reached);
        // A copy of the phone profile with just the version replaced; cleanup() puts the unchanged
        // one back after each row.
        DeviceProfile profile = DeviceProfile::phone();
        profile.systemVersion = systemVersion;
        DeviceProfile::setCurrent(profile);
        QCOMPARE(BarcodeScannerPlugin::isSystemVersionReached(wanted), reached);
    }

    void qrReaderRefusesSystemsBelowSeven() {
        // The picture is readable on purpose: if the version check let the scan through, the page
        // would get "never read" as a success instead of the error.
        useFrames({pictures_.frame(CodePictures::Kind::Qr, QStringLiteral("never read"))});
        DeviceProfile profile = DeviceProfile::phone();
        profile.systemVersion = QStringLiteral("6.1.3");
        DeviceProfile::setCurrent(profile);
        LumoViewController *page = harness_->page(0);
        QCOMPARE(outcome(page, startScan(page, "BarcodeScanner")),
                 answer("error", "抱歉，当前iOS版本不支持该功能！"));
        // The refusal is logged as well as sent to the page, with the same text.
        QVERIFY(harness_->logContains(QStringLiteral("抱歉，当前iOS版本不支持该功能！")));
        QVERIFY(!reader().presentingViewController());
    }
};

LUMO_TEST_MAIN(ScannersE2eTest)
#include "tst_scanners_e2e.moc"
