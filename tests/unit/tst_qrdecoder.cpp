// The QR scanner screen and its reader: what the completion gets, and when the screen closes.
#include "../support/TestApplication.h"
#include "platform/camera/CameraSource.h"
#include "platform/device/DeviceProfile.h"
#include "platform/views/DeviceScreen.h"
#include "platform/camera/QrCodeReader.h"
#include "app/QrDecoderViewController.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

struct Answer {
    bool success = false;
    QString text;
    bool screenStillShown = false;
};

// A visible part of the file dialog drawn by Qt Quick (not left to a desktop dialog service).
bool showsQuickFileDialog(QQuickItem *item) {
    if (!item->isVisible())
        return false;
    if (QByteArray(item->metaObject()->className()).contains("FolderBreadcrumbBar"))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), showsQuickFileDialog);
}

QImage blankPicture() {
    QImage picture(240, 240, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

} // namespace

class QrDecoderTest : public QObject {
    Q_OBJECT

    QTemporaryDir pictures_;
    std::unique_ptr<DeviceScreen> screen_;
    std::shared_ptr<ViewController> presenter_;
    QList<Answer> answers_;

    QString codePicture(const QString &text) {
        const QString path = pictures_.filePath(QStringLiteral("code%1.png").arg(qHash(text)));
        if (QProcess::execute(QStringLiteral("qrencode"), {QStringLiteral("-o"), path, text}) != 0)
            return QString();
        return path;
    }
    QrDecoderViewController *presentScanner() {
        auto scanner = QrDecoderViewController::create([this](bool success, const QString &text) {
            answers_ << Answer{success, text, presenter_->presentedViewController() != nullptr};
        });
        presenter_->presentViewController(scanner, false);
        return scanner.get();
    }

private slots:
    void init() {
        answers_.clear();
        screen_ = std::make_unique<DeviceScreen>(DeviceProfile::phone());
        presenter_ = ViewController::create<ViewController>();
        screen_->setRootViewController(presenter_);
    }
    void cleanup() {
        presenter_.reset();
        screen_.reset();
    }

    void readsTheCodeOfAPicture_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("location") << "https://127.0.0.1:8443/dev/index.html?a=1&b=2";
        QTest::newRow("non-ASCII") << "扫一扫 https://example.test/页面";
        QTest::newRow("line breaks and quotes") << "a\n'b' \"c\"";
    }
    void readsTheCodeOfAPicture() {
        QFETCH(QString, text);
        const QString picture = codePicture(text);
        QVERIFY2(!picture.isEmpty(), "qrencode is missing (scripts/install-deps.sh installs it)");
        QCOMPARE(QrCodeReader::readFile(picture), std::optional<QString>(text));
        // A camera frame is larger and the code sits somewhere in it.
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter(&frame).drawImage(300, 100, QImage(picture).scaled(200, 200));
        QCOMPARE(QrCodeReader::read(frame), std::optional<QString>(text));
    }

    void nothingReadWithoutACode() {
        QCOMPARE(QrCodeReader::read(blankPicture()), std::nullopt);
        QCOMPARE(QrCodeReader::read(QImage()), std::nullopt);
        QCOMPARE(QrCodeReader::readFile(pictures_.filePath(QStringLiteral("missing.png"))), std::nullopt);
    }

    void cameraReadClosesBeforeTheCompletion() {
        QTemporaryDir frames;
        QVERIFY(blankPicture().save(frames.filePath(QStringLiteral("1.png"))));
        QVERIFY(QFile::copy(codePicture(QStringLiteral("http://127.0.0.1/x")),
                            frames.filePath(QStringLiteral("2.png"))));
        QString error;
        QVERIFY2(CameraSource::shared().usePictures(frames.path(), &error), qPrintable(error));
        QrDecoderViewController *scanner = presentScanner();
        QVERIFY(scanner->isCameraActive());
        QVERIFY(answers_.isEmpty()); // the first picture holds no code
        QTRY_COMPARE_WITH_TIMEOUT(answers_.size(), 1, 10000);
        QCOMPARE(answers_[0].success, true);
        QCOMPARE(answers_[0].text, QStringLiteral("http://127.0.0.1/x"));
        QCOMPARE(answers_[0].screenStillShown, false);
        QVERIFY(!presenter_->presentedViewController());
        QVERIFY(!CameraSource::shared().isActive());
        CameraSource::shared().useSystemCamera();
    }

    void pictureAnswersBeforeClosing_data() {
        QTest::addColumn<QString>("text"); // empty: a picture without a code
        QTest::newRow("picture with a code") << "code text";
        QTest::newRow("picture without a code") << "";
    }
    void pictureAnswersBeforeClosing() {
        QFETCH(QString, text);
        QString picture = pictures_.filePath(QStringLiteral("blank.png"));
        if (text.isEmpty())
            QVERIFY(blankPicture().save(picture));
        else
            picture = codePicture(text);
        presentScanner()->readPictureFile(picture);
        QCOMPARE(answers_.size(), 1);
        QCOMPARE(answers_[0].success, !text.isEmpty());
        QCOMPARE(answers_[0].text, text);
        QCOMPARE(answers_[0].screenStillShown, true);
        QVERIFY(!presenter_->presentedViewController());
    }

    void cancelClosesWithoutAnswer() {
        presentScanner()->cancel();
        QTRY_VERIFY(!presenter_->presentedViewController());
        QVERIFY(answers_.isEmpty());
    }

    void albumOpensAPictureChooserInsideTheScreen() {
        QrDecoderViewController *scanner = presentScanner();
        QVERIFY(!showsQuickFileDialog(screen_->window()->contentItem()));
        scanner->pickPicture();
        QTRY_VERIFY(showsQuickFileDialog(screen_->window()->contentItem()));
        auto *dialog = scanner->view()->findChild<QObject *>(QStringLiteral("pictureDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!showsQuickFileDialog(screen_->window()->contentItem()));
        QVERIFY(answers_.isEmpty());
    }

    void opensWithoutACamera() {
        QrDecoderViewController *scanner = presentScanner();
        if (scanner->hasCamera())
            QSKIP("this machine has a camera");
        QVERIFY(!scanner->isCameraActive());
        auto *hint = scanner->view()->findChild<QQuickItem *>(QStringLiteral("qrHint"));
        QVERIFY(hint);
        QVERIFY(hint->property("text").toString().contains(QStringLiteral("没有可用的摄像头")));
    }
};

LUMO_TEST_MAIN(QrDecoderTest)
#include "tst_qrdecoder.moc"
