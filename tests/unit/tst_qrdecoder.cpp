// The QR scanner screen and its reader: what the completion gets, when the screen closes, and the
// album it picks pictures from (its rows, columns and mouse).
#include "../support/QuickItems.h"
#include "../support/TestApplication.h"
#include "app/QrDecoderAlbum.h"
#include "app/QrDecoderViewController.h"
#include "core/Log.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/QrCodeReader.h"
#include "platform/device/DeviceProfile.h"
#include "platform/views/DeviceScreen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

// One call of the scanner's completion, as the test saw it. presentScanner() appends one per call,
// so the size of answers_ tells how often the completion ran. screenStillShown is sampled inside
// the call, because afterwards the screen is gone in both orders and nothing would tell them
// apart.
struct Answer {
    bool success = false;
    QString text;
    bool screenStillShown = false;
};

// Scene coordinates make items with different parents comparable, and they include how far the
// list has scrolled its content.
QRectF sceneRect(QQuickItem *item) {
    return item->mapRectToScene(QRectF(QPointF(), item->size()));
}

// The album's rows as drawn, top to bottom.
QList<QQuickItem *> drawnRows(QQuickItem *root) {
    QList<QQuickItem *> rows;
    // A std::function and not auto, because the lambda calls itself by name and so needs a type
    // that is known inside its own body.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        // Returning here leaves out the children too. Visible means not hidden, so a row scrolled
        // out of the list's clip may still be collected.
        if (!item->isVisible())
            return;
        if (item->objectName() == QLatin1String("albumRow"))
            rows << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(root);
    // childItems() promises no order by position, so the rows are sorted by their top edge.
    // Callers rely on this when they take first() as the top row.
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem *a, QQuickItem *b) { return sceneRect(a).top() < sceneRect(b).top(); });
    return rows;
}

// The row must hold an item named albumName, since the result of find() is used unchecked. The
// text is read as a property because the item is known here only as a QQuickItem.
QString nameOf(QQuickItem *row) {
    return QuickItems::find(row, QStringLiteral("albumName"))->property("text").toString();
}

// mkpath() also creates missing parents and succeeds when the folder exists. A failed QVERIFY
// marks the test as failed but returns from this helper, not from the test that called it.
void makeFolder(const QString &path) {
    QVERIFY(QDir().mkpath(path));
}

void makeFile(const QString &path, qint64 size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // resize() sets the length without any content being written, so a file of 123456789 bytes is
    // quick to make. Such files suit tests that list names and sizes, not tests that decode
    // pictures.
    QVERIFY(file.resize(size));
}

QImage blankPicture() {
    QImage picture(240, 240, QImage::Format_RGB32);
    // A new QImage of a given size has uninitialised pixels; without the fill the picture could
    // hold anything.
    picture.fill(Qt::white);
    return picture;
}

} // namespace

class QrDecoderTest : public QObject {
    Q_OBJECT

    QTemporaryDir pictures_;
    // The screen and its root controller are rebuilt by init() for each test function and each
    // data row, while pictures_ lives as long as the test object and is shared by them.
    std::unique_ptr<DeviceScreen> screen_;
    std::shared_ptr<ViewController> presenter_;
    QList<Answer> answers_;

    QString codePicture(const QString &text) {
        // The name comes from the hash of the text, so asking for the same text again writes to
        // the same path in pictures_.
        const QString path = pictures_.filePath(QStringLiteral("code%1.png").arg(qHash(text)));
        // execute() waits for the program to end and gives a negative number when it cannot start
        // or crashes, so one comparison covers a missing qrencode as well as a failing one. The
        // arguments go as a list without a shell, so quotes and line breaks in the text arrive
        // unchanged.
        if (QProcess::execute(QStringLiteral("qrencode"), {QStringLiteral("-o"), path, text}) != 0)
            return QString();
        return path;
    }
    // The returned pointer does not own the scanner: the local shared pointer ends with this
    // function, and what was presented has to be kept alive by its other holders.
    QrDecoderViewController *presentScanner() {
        auto scanner = QrDecoderViewController::create([this](bool success, const QString &text) {
            // presenter_ is asked at the moment of the call, which is what lets a test tell
            // "closed, then answered" from "answered, then closed".
            answers_ << Answer{success, text, presenter_->presentedViewController() != nullptr};
        });
        presenter_->presentViewController(scanner, false);
        return scanner.get();
    }
    // The screen in its window with the album open on the folder; null when the window stays hidden.
    QrDecoderViewController *openAlbumInWindow(const QString &folder) {
        // The window is shown and exposed before the scanner is presented, since the tests that
        // use this helper measure laid-out rows or send wheel and mouse events. Callers check the
        // result for null.
        screen_->show();
        if (!QTest::qWaitForWindowExposed(screen_->window()))
            return nullptr;
        QrDecoderViewController *scanner = presentScanner();
        scanner->pickPicture();
        // Called after pickPicture(), so that the given folder replaces the one the album opened
        // with.
        scanner->album()->openFolder(folder);
        return scanner;
    }

private slots:
    void init() {
        // Qt Test runs all functions and data rows on one object, so answers from the test before
        // would otherwise still be counted.
        answers_.clear();
        screen_ = std::make_unique<DeviceScreen>(DeviceProfile::phone());
        presenter_ = ViewController::create<ViewController>();
        screen_->setRootViewController(presenter_);
    }
    // Runs after a failed check as well, because a failing QVERIFY merely returns from the test
    // function. The fixture lets go of the root controller before it destroys the screen.
    void cleanup() {
        presenter_.reset();
        screen_.reset();
    }

    void readsTheCodeOfAPicture_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("location") << "https://127.0.0.1:8443/dev/index.html?a=1&b=2";
        // Characters outside ASCII show that the bytes in the code are decoded as UTF-8 on the way
        // back to a QString.
        QTest::newRow("non-ASCII") << "扫一扫 https://example.test/页面";
        QTest::newRow("line breaks and quotes") << "a\n'b' \"c\"";
    }
    void readsTheCodeOfAPicture() {
        QFETCH(QString, text);
        const QString picture = codePicture(text);
        QVERIFY2(!picture.isEmpty(), "qrencode is missing (scripts/install-deps.sh installs it)");
        // Compared as an optional, so "nothing found" and "found an empty text" would be different
        // results.
        QCOMPARE(QrCodeReader::readFile(picture), std::optional<QString>(text));
        // A camera frame is larger and the code sits somewhere in it.
        QImage frame(640, 480, QImage::Format_RGB32);
        // White all around gives the code the plain margin that a reader needs to find its edges.
        frame.fill(Qt::white);
        // The painter is a temporary, so it has finished with the frame before read() runs. The
        // code covers x 300 to 500 and y 100 to 300 of the 640 by 480 frame, away from the centre.
        QPainter(&frame).drawImage(300, 100, QImage(picture).scaled(200, 200));
        QCOMPARE(QrCodeReader::read(frame), std::optional<QString>(text));
    }

    void nothingReadWithoutACode() {
        QCOMPARE(QrCodeReader::read(blankPicture()), std::nullopt);
        // A null image has no pixels at all; like the white picture and the missing file, it must
        // give nullopt and not an empty string.
        QCOMPARE(QrCodeReader::read(QImage()), std::nullopt);
        QCOMPARE(QrCodeReader::readFile(pictures_.filePath(QStringLiteral("missing.png"))), std::nullopt);
    }

    void cameraReadClosesBeforeTheCompletion() {
        QTemporaryDir frames;
        // The names put the blank picture ahead of the one with a code, so that reading has to go
        // on past a frame without a result.
        QVERIFY(blankPicture().save(frames.filePath(QStringLiteral("1.png"))));
        // copy() fails on a missing source, so this check also catches codePicture() returning an
        // empty path.
        QVERIFY(QFile::copy(codePicture(QStringLiteral("http://127.0.0.1/x")),
                            frames.filePath(QStringLiteral("2.png"))));
        QString error;
        // The source is one object shared by the whole process, so the pictures set here stay in
        // force until useSystemCamera() below.
        QVERIFY2(CameraSource::shared().usePictures(frames.path(), &error), qPrintable(error));
        QrDecoderViewController *scanner = presentScanner();
        QVERIFY(scanner->isReading());
        QVERIFY(answers_.isEmpty()); // the first picture holds no code
        // Waits up to 10 seconds while events are processed, since the answer comes from a later
        // frame and not from the call that presented the screen.
        QTRY_COMPARE_WITH_TIMEOUT(answers_.size(), 1, 10000);
        QCOMPARE(answers_[0].success, true);
        QCOMPARE(answers_[0].text, QStringLiteral("http://127.0.0.1/x"));
        // The camera path closes first and answers second. pictureAnswersBeforeClosing() expects
        // the opposite order for a chosen picture.
        QCOMPARE(answers_[0].screenStillShown, false);
        QVERIFY(!presenter_->presentedViewController());
        QVERIFY(!CameraSource::shared().isActive());
        // Hands the shared source back, so that scanners presented by later tests do not read from
        // a temporary folder that is gone.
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
        // No event loop runs between this call and the checks below, so both the answer and the
        // closing have to happen before readPictureFile() returns.
        presentScanner()->readPictureFile(picture);
        QCOMPARE(answers_.size(), 1);
        // The expected result follows from the row: "code text" must give true with that text, and
        // the empty row must give false with an empty text. A picture without a code thus still
        // gets an answer.
        QCOMPARE(answers_[0].success, !text.isEmpty());
        QCOMPARE(answers_[0].text, text);
        QCOMPARE(answers_[0].screenStillShown, true);
        QVERIFY(!presenter_->presentedViewController());
    }

    // A chosen picture without a code says so in the log; the next album opens where this one was left.
    void pictureWithoutACodeIsLoggedAndTheAlbumOpensWhereLeft() {
        // A folder of its own with a single file, so row 0 is known to be the blank picture.
        const QString folder = pictures_.filePath(QStringLiteral("blank pictures"));
        makeFolder(folder);
        const QString blank = QDir(folder).filePath(QStringLiteral("blank.png"));
        QVERIFY(blankPicture().save(blank));
        QStringList lines;
        // The sink holds a reference to lines, a local, so it has to be removed before the
        // function ends. That is done before the first check that could return early.
        const int sink = Log::addSink([&lines](const Log::Entry &, const QString &line) { lines << line; });
        QrDecoderViewController *scanner = presentScanner();
        scanner->pickPicture();
        scanner->album()->openFolder(folder);
        scanner->album()->openRow(0);
        Log::removeSink(sink);
        QCOMPARE(answers_.size(), 1);
        QVERIFY(!answers_.first().success);
        // contains() on a string list compares whole entries, so the logged line must match in
        // full, including the path.
        QVERIFY2(lines.contains(QStringLiteral("The picture %1 holds no QR code.").arg(blank)),
                 qPrintable(lines.join('\n')));
        QTRY_VERIFY(!presenter_->presentedViewController());
        QrDecoderViewController *next = presentScanner();
        next->pickPicture();
        // This is a second scanner, so the folder has to be remembered somewhere that outlasts the
        // first one's screen.
        QCOMPARE(next->album()->folder(), QDir(folder).absolutePath());
    }

    void cancelClosesWithoutAnswer() {
        presentScanner()->cancel();
        QTRY_VERIFY(!presenter_->presentedViewController());
        // Checked after the screen has gone, so that an answer given while closing would be
        // noticed too.
        QVERIFY(answers_.isEmpty());
    }

    void albumOpensInsideTheScreenAndCancelCloses() {
        QrDecoderViewController *scanner = presentScanner();
        QVERIFY(!QuickItems::findVisible(scanner->view(), QStringLiteral("album")));
        scanner->pickPicture();
        QVERIFY(scanner->album()->isShown());
        QVERIFY(QuickItems::findVisible(scanner->view(), QStringLiteral("album")));
        // Closing the album returns to the scanner: the completion stays uncalled and the screen
        // stays presented, as the last two checks require.
        scanner->album()->close();
        QVERIFY(!QuickItems::findVisible(scanner->view(), QStringLiteral("album")));
        QVERIFY(answers_.isEmpty());
        QVERIFY(presenter_->presentedViewController());
    }

    void albumListsFoldersThenPicturesInNameOrder() {
        QTemporaryDir folder;
        // Created out of order, so a listing in order of creation would fail. Numbers inside names
        // compare as numbers: "folder 2" comes before "folder 10", though the character 1 sorts
        // before 2.
        for (const char *name : {"folder 10", "folder 2", "Album"})
            makeFolder(folder.filePath(QLatin1String(name)));
        // a9.jpeg must precede a10.jpg, b.PNG shows that the case of the extension does not
        // matter, and notes.txt must be left out. The files hold no image data, so listing cannot
        // depend on decoding them.
        for (const char *name : {"b.PNG", "a10.jpg", "a9.jpeg", "notes.txt", "c.webp"})
            makeFile(folder.filePath(QLatin1String(name)), 10);
        QrDecoderAlbum album;
        album.openFolder(folder.path());
        QStringList names;
        for (int row = 0; row < album.rowCount(); ++row)
            names << album.data(album.index(row), QrDecoderAlbum::NameRole).toString();
        QCOMPARE(names,
                 QStringList({"Album", "folder 2", "folder 10", "a9.jpeg", "a10.jpg", "b.PNG", "c.webp"}));
        // Row 0 is "Album", so row 1 is "folder 2", which is empty and leaves the album without
        // rows.
        album.openRow(1);
        QCOMPARE(album.folder(), folder.filePath(QStringLiteral("folder 2")));
        QCOMPARE(album.rowCount(), 0);
        album.goUp();
        QCOMPARE(album.folder(), QDir(folder.path()).absolutePath());
    }

    void albumSizeTexts_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 B";
        QTest::newRow("just under a kilobyte") << qint64(1023) << "1023 B";
        QTest::newRow("a kilobyte") << qint64(1024) << "1.0 KB";
        // The unit is chosen from the byte count before rounding: 1048575 is below 1024 * 1024, so
        // it stays in KB, and 1048575 / 1024 = 1023.999 then rounds to 1024.0.
        QTest::newRow("just under a megabyte") << qint64(1024 * 1024 - 1) << "1024.0 KB";
        QTest::newRow("megabytes") << qint64(5.5 * 1024 * 1024) << "5.5 MB";
        // Starting from a qint64 keeps the product in 64 bits; 3221225472 would overflow a 32-bit
        // int.
        QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << "3.0 GB";
    }
    void albumSizeTexts() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(QrDecoderAlbum::sizeText(bytes), text);
    }

    void albumColumnsNeverOverlap_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("showsSizes");
        QTest::newRow("small phone: no room for sizes") << 320.0 << false;
        QTest::newRow("phone") << 375.0 << true;
        QTest::newRow("tablet sheet") << 540.0 << true;
    }
    void albumColumnsNeverOverlap() {
        QFETCH(qreal, width);
        QFETCH(bool, showsSizes);
        const QrDecoderAlbum::Columns columns = QrDecoderAlbum::columnsFor(width);
        QVERIFY(columns.icon.x >= 0);
        // From here to the right edge the checks form a chain, icon, name, size, date, so no two
        // columns can overlap. The chain is checked for the narrow row as well, where the size
        // column has no width.
        QVERIFY(columns.icon.right() <= columns.name.x);
        QVERIFY(columns.name.width >= QrDecoderAlbum::minimumNameWidth);
        QVERIFY(columns.name.right() <= columns.size.x);
        QVERIFY(columns.size.right() <= columns.date.x);
        QVERIFY(columns.date.right() <= width);
        QCOMPARE(columns.size.width > 0, showsSizes);
        QFont font;
        font.setPixelSize(QrDecoderAlbum::textPixelSize);
        const QFontMetricsF metrics(font);
        // Measured in the default font at the album's own pixel size, so a wider font or a larger
        // text size makes this fail before dates get cut on screen.
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("2028-08-28 20:08")) <= columns.date.width);
        // Four digits before the point do occur, since a unit runs up to 1024 of itself. With
        // sizes hidden there is no column to measure against.
        if (showsSizes)
            QVERIFY(metrics.horizontalAdvance(QStringLiteral("1000.0 MB")) <= columns.size.width);
    }

    // As drawn in the screen: each row's texts stay in their columns, a long name is cut with an
    // ellipsis, dates and sizes are whole, and the top row shows in full under the column titles.
    void albumDrawsRowsInTheirColumns() {
        QTemporaryDir folder;
        const QString longName =
            QStringLiteral("a picture with a very long name that cannot fit beside its size and date.png");
        // 123456789 / 1048576 is about 117.7, so this row has to fit a size in MB beside a name
        // that is far too long.
        makeFile(folder.filePath(longName), 123456789);
        makeFile(folder.filePath(QStringLiteral("short.png")), 999);
        makeFolder(folder.filePath(QStringLiteral("holiday")));
        QrDecoderViewController *scanner = openAlbumInWindow(folder.path());
        QVERIFY(scanner);
        QQuickItem *list = QuickItems::findVisible(scanner->view(), QStringLiteral("albumRows"));
        QQuickItem *titles = QuickItems::findVisible(scanner->view(), QStringLiteral("albumColumnTitles"));
        QVERIFY(list && titles);
        // Rows appear once the list has been laid out, so their number is waited for before the
        // positions are read.
        QTRY_COMPARE(drawnRows(list).size(), 3);
        const QList<QQuickItem *> rows = drawnRows(list);
        const QRectF listRect = sceneRect(list);
        QVERIFY(sceneRect(titles).bottom() <= sceneRect(rows.first()).top());
        QVERIFY(listRect.contains(sceneRect(rows.first())));
        for (QQuickItem *row : rows) {
            QQuickItem *name = QuickItems::find(row, QStringLiteral("albumName"));
            QQuickItem *size = QuickItems::find(row, QStringLiteral("albumSize"));
            QQuickItem *date = QuickItems::find(row, QStringLiteral("albumDate"));
            QVERIFY(name && size && date);
            const QString what = nameOf(row);
            QVERIFY2(sceneRect(name).right() <= sceneRect(size).left(), qPrintable(what));
            QVERIFY2(sceneRect(size).right() <= sceneRect(date).left(), qPrintable(what));
            QVERIFY2(sceneRect(date).left() >= listRect.left() && sceneRect(date).right() <= listRect.right(),
                     qPrintable(what));
            // A Text item reports truncated once its text was elided, and contentWidth is the
            // width it really paints. Checking both also catches a text that runs out of its item
            // without being elided.
            for (QQuickItem *whole : {size, date}) {
                QVERIFY2(!whole->property("truncated").toBool(), qPrintable(what));
                QVERIFY2(whole->property("contentWidth").toReal() <= whole->width(), qPrintable(what));
            }
            // An empty date would pass the width checks above, so its presence is checked
            // separately.
            QVERIFY2(!date->property("text").toString().isEmpty(), qPrintable(what));
            // The comparison works both ways: the long name must be cut, and the two short ones
            // must not be.
            QCOMPARE(name->property("truncated").toBool(), what == longName);
            QVERIFY(name->property("contentWidth").toReal() <= name->width());
        }
    }

    // Scrolled with the mouse wheel, a double-click opens the folder drawn under the pointer.
    void albumDoubleClickAfterScrollOpensTheRowUnderThePointer() {
        QTemporaryDir folder;
        // Padded to two digits, "folder 01" to "folder 40", which makes more rows than fit the
        // list so that it can scroll.
        for (int number = 1; number <= 40; ++number)
            makeFolder(folder.filePath(QStringLiteral("folder %1").arg(number, 2, 10, QLatin1Char('0'))));
        QrDecoderViewController *scanner = openAlbumInWindow(folder.path());
        QVERIFY(scanner);
        QQuickItem *list = QuickItems::findVisible(scanner->view(), QStringLiteral("albumRows"));
        QVERIFY(list);
        QTRY_VERIFY(!drawnRows(list).isEmpty());
        const QPointF pointer = sceneRect(list).center();
        // Turn the wheel until the list has moved by more than two rows and stands still.
        ulong wheelTime = QDateTime::currentMSecsSinceEpoch();
        // At most 20 turns, so a list that ignores the wheel ends the loop instead of hanging the
        // test. contentY is the distance scrolled.
        for (int turn = 0; turn < 20 && list->property("contentY").toReal() <= 2 * QrDecoderAlbum::rowHeight;
             ++turn) {
            // An angle of -120 is one notch of a common wheel, turned so that the content moves
            // up.
            QWheelEvent wheel(pointer, screen_->window()->mapToGlobal(pointer), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            wheel.setTimestamp(wheelTime += 50); // the list takes the speed of the wheel from these
            QGuiApplication::sendEvent(screen_->window(), &wheel);
            // Lets the event loop run so that the list can move before contentY is read again.
            QTest::qWait(50);
        }
        // Stands still once the wheel's flick has run out.
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), 10000);
        // The loop may also end by running out of turns. Without this check the test could pass on
        // an unscrolled list, where a mix-up between drawn and scrolled positions would not show.
        QVERIFY2(list->property("contentY").toReal() > 2 * QrDecoderAlbum::rowHeight,
                 qPrintable(list->property("contentY").toString()));
        // Mouse events land on whole points; a row takes its top edge but not its bottom one.
        const QPoint click = pointer.toPoint();
        QString underPointer;
        // Collected again after the scrolling, because the list may have created, moved or reused
        // row items since the first look.
        for (QQuickItem *row : drawnRows(list)) {
            const QRectF drawn = sceneRect(row);
            if (drawn.top() <= click.y() && click.y() < drawn.bottom())
                underPointer = nameOf(row);
        }
        QVERIFY(!underPointer.isEmpty());
        QTest::mouseDClick(screen_->window(), Qt::LeftButton, Qt::NoModifier, click);
        QTRY_COMPARE(scanner->album()->folder(), folder.filePath(underPointer));
    }

    void albumPictureAnswersThroughTheScreen() {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(codePicture(QStringLiteral("from the album")),
                            folder.filePath(QStringLiteral("code.png"))));
        QrDecoderViewController *scanner = presentScanner();
        scanner->pickPicture();
        scanner->album()->openFolder(folder.path());
        // The folder holds just this one file, so row 0 is the picture. The whole path from album
        // to reader to completion runs within this call, as the checks follow without a wait.
        scanner->album()->openRow(0);
        QCOMPARE(answers_.size(), 1);
        QCOMPARE(answers_[0].success, true);
        QCOMPARE(answers_[0].text, QStringLiteral("from the album"));
        QVERIFY(!scanner->album()->isShown());
    }

    void opensWithoutACamera() {
        QrDecoderViewController *scanner = presentScanner();
        // The outcome depends on the machine, so with a camera present the test is skipped and not
        // failed.
        if (scanner->hasCamera())
            QSKIP("this machine has a camera");
        QVERIFY(!scanner->isReading());
        auto *hint = scanner->view()->findChild<QQuickItem *>(QStringLiteral("qrHint"));
        QVERIFY(hint);
        // The hint must contain the Chinese words for "no camera available"; text around them is
        // left free.
        QVERIFY(hint->property("text").toString().contains(QStringLiteral("没有可用的摄像头")));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc file included below is needed for
// its signals, slots and test functions to be known.
LUMO_TEST_MAIN(QrDecoderTest)
#include "tst_qrdecoder.moc"
