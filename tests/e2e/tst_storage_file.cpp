// The file plugin through the real bridge: text files, deletion, image information and JPEG
// re-encoding, with the log lines pages' developers read.
#include "../support/PageHarness.h"
#include "../support/TestApplication.h"
#include "../support/net/RawHttpServer.h"
#include "core/JsonText.h"
#include "core/LumoViewController.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so only a
// comparison with non-empty bytes also proves that the file is there.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing cuts an existing file to nothing first, so the bytes replace the former
// content. The parent folder must exist already. Empty bytes succeed too: 0 written equals a size
// of 0.
bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A quality of -1 leaves the choice to the format's own default. imageCompress() compares the
// plugin's file with this function's bytes, so a change to the encoding here changes what that
// test expects.
QByteArray encoded(const QImage &image, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A JPEG whose EXIF orientation mark says "turn 90 degrees clockwise to show it upright".
QByteArray jpegTurnedOnItsSide(const QImage &image) {
    const QByteArray jpeg = encoded(image, "jpeg", 90);
    // The length is passed because the bytes contain zeros: without it QByteArray would stop at
    // the first one. The four pieces add up to 8 + 2 + 12 + 4 = 26, and the number must follow any
    // change to them.
    const QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08"
                                       "\0\x01"
                                       "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                                       "\0\0\0\0",
                                       26);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker before them: 6 + 26 + 2
    // = 34. The next line stores it high byte first, as 0 and 34.
    const int length = int(payload.size()) + 2;
    const QByteArray app1 = QByteArray("\xff\xe1") + char(length >> 8) + char(length & 0xff) + payload;
    // The encoder's first segment starts at byte 2, after the start mark, and has its length in
    // bytes 4 and 5. That length counts itself, so the segment ends at 4 + length: a length of 16
    // puts the cut at byte 20. The uchar casts keep bytes above 127 from turning negative.
    const int afterApp0 = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(afterApp0) + app1 + jpeg.mid(afterApp0);
}

// QImageReader ignores the orientation mark unless told otherwise. With the transform on, the 40
// by 20 picture from jpegTurnedOnItsSide() comes out 20 by 40. Bytes that are no image give a null
// image.
QImage uprightImage(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

// Turns a text into a JSON string with its quotes and escapes, so that paths, quotes and line
// breaks can be put into argument lists and into page scripts alike.
QString quoted(const QString &text) {
    return *JsonText::write(text);
}

} // namespace

// All tests share one page harness and one folder, which initTestCase() fills once. Nothing is
// laid afresh between tests, so a test that changes a shared file changes it for those after it.
class StorageFileTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageHarness> harness_;
    // Optional because the folder is created on disk as soon as the object is built, which is left
    // to initTestCase(). It is deleted with the test object, after cleanupTestCase() has ended the
    // harness.
    std::optional<QTemporaryDir> dir_;

    QString path(const QString &name) const { return dir_->filePath(name); }
    // Encoded as a URL must be: "on its side.jpg" ends in "on%20its%20side.jpg". imageInfo_data()
    // sets this against the same path with its spaces left in.
    QString url(const QString &name) const {
        return QString::fromUtf8(QUrl::fromLocalFile(path(name)).toEncoded());
    }

    // The outcome of one call: its kind and its message as "<JavaScript type> <text or JSON>".
    QPair<QString, QString> call(const QString &action, const QString &args) {
        LumoViewController *page = harness_->currentPage();
        const QVariantMap outcome = harness_->call(page, QStringLiteral("File"), action, args, 10000);
        // A call that got no answer has the kind "none", which no test expects, so it fails at the
        // comparison of kinds instead of passing with an empty message.
        if (!outcome.value(QStringLiteral("done")).toBool())
            return {QStringLiteral("none"), QString()};
        // The script takes the newest entry of the page's outcomes, so it has to run before
        // another call is made. The type in front tells a null from the text "null": one is shown
        // as "object null", the other as "string null".
        const QString shown = harness_
                                  ->run(page, QStringLiteral(R"(
            (m => typeof m + ' ' + (typeof m === 'string' ? m : JSON.stringify(m)))(outcomes[outcomes.length - 1].message)
        )"))
                                  .toString();
        return {outcome.value(QStringLiteral("kind")).toString(), shown};
    }

private slots:
    void initTestCase() {
        harness_ = std::make_unique<PageHarness>();
        dir_.emplace();
        // Made here because writeBytes() creates no folders. The nested file lets the removal row
        // in textAnswers_data() show that a folder goes together with what is in it.
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("folder/inner")));
        QVERIFY(writeBytes(path(QStringLiteral("folder/inner/a.txt")), "a"));
        // The last byte, 0xe9, would have to be followed by two more in UTF-8. Ending the file
        // there makes it invalid as UTF-8, though it is "café" in Latin-1.
        QVERIFY(writeBytes(path(QStringLiteral("latin1.txt")), "caf\xe9"));
        QVERIFY(writeBytes(path(QStringLiteral("empty.txt")), ""));
        // This file serves twice: as bytes that no image reader accepts, and as the witness in
        // relativePathsAreRefused(), which expects exactly this content after every row.
        QVERIFY(writeBytes(path(QStringLiteral("notes.txt")), "not an image"));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path(QStringLiteral("picture.png"))));
        QImage wide(40, 20, QImage::Format_RGB32);
        wide.fill(Qt::red);
        // The same picture is stored under a name with spaces and under a plain one, so a
        // different answer for the two can only come from the name.
        QVERIFY(writeBytes(path(QStringLiteral("on its side.jpg")), jpegTurnedOnItsSide(wide)));
        QVERIFY(writeBytes(path(QStringLiteral("side.jpg")), jpegTurnedOnItsSide(wide)));
    }
    void cleanupTestCase() { harness_.reset(); }

    void writeReplaceAndRead();
    void textAnswers_data();
    void textAnswers();
    void failedDeletionIsAnError();
    void writesToOnePathKeepTheirOrder();
    void slowDownloadsDoNotHoldUpReads();
    void relativePathsAreRefused_data();
    void relativePathsAreRefused();
    void imageInfo_data();
    void imageInfo();
    void imageInfoOverHttp();
    void imageCompress_data();
    void imageCompress();
};

void StorageFileTest::writeReplaceAndRead() {
    // The name must be new to the folder: the first write is expected to log that the file was
    // created, the second that it was already there.
    const QString file = path(QStringLiteral("written.txt"));
    QCOMPARE(call(QStringLiteral("writeAsString"), QStringLiteral("[%1,\"first\"]").arg(quoted(file))),
             qMakePair(QStringLiteral("success"), QStringLiteral("string ok")));
    QVERIFY(harness_->logContains(QStringLiteral("文件内容:first")));
    QVERIFY(harness_->logContains(QStringLiteral("文件不存在,自动创建:") + file));

    // Chinese, an accented letter and a line break have to survive the JSON of the call, the UTF-8
    // of the file and the JSON of the answer.
    const QString second = QStringLiteral("second, 第二 é\nline");
    QCOMPARE(
        call(QStringLiteral("writeAsString"), QStringLiteral("[%1,%2]").arg(quoted(file), quoted(second))),
        qMakePair(QStringLiteral("success"), QStringLiteral("string ok")));
    QVERIFY(harness_->logContains(QStringLiteral("文件存在:") + file));
    QCOMPARE(contentOf(file), second.toUtf8());
    QCOMPARE(call(QStringLiteral("readAsString"), QStringLiteral("[%1]").arg(quoted(file))),
             qMakePair(QStringLiteral("success"), QStringLiteral("string ") + second));
}

// Each row: the action on a path below the test folder, its answer, and the log line it writes.
void StorageFileTest::textAnswers_data() {
    // QtTest runs the rows in the order they are added, and they act on the shared folder, so a
    // row sees what the rows above it left behind.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("existsAfter");
    // clang-format off
    QTest::newRow("read of a folder") << "readAsString" << "folder" << "success" << "object null" << "文件存在:" << true;
    QTest::newRow("read of bytes that are not UTF-8") << "readAsString" << "latin1.txt" << "success" << "object null" << "文件存在:" << true;
    // An empty file answers with an empty text, not with the null that a folder or undecodable
    // bytes give.
    QTest::newRow("read of an empty file") << "readAsString" << "empty.txt" << "success" << "string " << "文件存在:" << true;
    QTest::newRow("read of a missing path") << "readAsString" << "missing.txt" << "error" << "string Can not find the file." << "文件不存在:" << false;
    // The log announces the creation before the write is tried, so this line is expected even
    // though the write fails. The missing parent folder must not be created either, as the row
    // after next to it confirms by reading there.
    QTest::newRow("write into a missing folder") << "writeAsString" << "no folder/new.txt" << "error" << "string The file was not written" << "文件不存在,自动创建:" << false;
    QTest::newRow("read in a missing folder") << "readAsString" << "no folder/new.txt" << "error" << "string Can not find the file." << "文件不存在:" << false;
    QTest::newRow("write over a folder") << "writeAsString" << "folder" << "error" << "string The file was not written" << "文件存在:" << true;
    // Has to stay below the rows that read "folder" or write over it, since it is gone from here
    // on.
    QTest::newRow("remove a folder with its content") << "removeFile" << "folder" << "success" << "string ok" << "文件存在:" << false;
    QTest::newRow("remove a missing path") << "removeFile" << "missing.txt" << "error" << "string Can not find the file." << "文件不存在:" << false;
    // clang-format on
}

void StorageFileTest::textAnswers() {
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(QString, logLine);
    QFETCH(bool, existsAfter);
    const QString target = path(name);
    // Each action gets the second argument, though only writeAsString has a text to write. The
    // answers of readAsString and removeFile are expected to be the same with it.
    const auto [answerKind, shown] = call(action, QStringLiteral("[%1,\"text\"]").arg(quoted(target)));
    QCOMPARE(answerKind, kind);
    // The expected answer is only the beginning of the shown one, so a row may leave out whatever
    // follows the fixed part of a message.
    QVERIFY2(shown.startsWith(answer), qPrintable(shown));
    QVERIFY2(harness_->logContains(logLine + target), qPrintable(harness_->log().join(QLatin1Char('\n'))));
    QCOMPARE(QFileInfo::exists(target), existsAfter);
}

// The plugin deletes on the file queue's threads, which keep every permission the process has (root
// writes through folder permissions): a file of the kernel's process folder stays for anyone.
void StorageFileTest::failedDeletionIsAnError() {
    const QString file = QStringLiteral("/proc/self/status");
    // A missing file would also answer with an error, but with another message. This check makes
    // sure that the deletion itself is what fails.
    QVERIFY(QFileInfo::exists(file));
    const auto outcome = call(QStringLiteral("removeFile"), QStringLiteral("[%1]").arg(quoted(file)));
    QCOMPARE(outcome,
             qMakePair(QStringLiteral("error"), QStringLiteral("string The file could not be deleted.")));
    QVERIFY(QFileInfo::exists(file));
}

// Calls sent at once, none waiting for another: the writes land in the order sent, each answers in
// turn, and the read sent after them sees the last one.
void StorageFileTest::writesToOnePathKeepTheirOrder() {
    const QString file = path(QStringLiteral("ordered.txt"));
    // The texts grow from "v1" with 997 spaces to "v40" with 39880, so the writes differ widely in
    // size. Trimming leaves just the tag to compare. The one arg() call fills in both places
    // marked %1.
    harness_->run(harness_->currentPage(), QStringLiteral(R"(
        window.answered = [];
        window.lastRead = null;
        for (let i = 1; i <= 40; ++i)
            lumo.call('File', 'writeAsString', %1, 'v' + i + ' '.repeat(i * 997)).then(() => answered.push(i));
        lumo.call('File', 'readAsString', %1).then(text => { window.lastRead = text.trim(); });
    )")
                                               .arg(quoted(file)));
    QVERIFY(harness_->waitFor(harness_->currentPage(), QStringLiteral("window.lastRead !== null"), 10000));
    QCOMPARE(harness_->run(harness_->currentPage(), QStringLiteral("window.lastRead")).toString(),
             QStringLiteral("v40"));
    QVariantList inOrder;
    for (int i = 1; i <= 40; ++i)
        inOrder << i;
    // Nothing is awaited here beyond the read's answer, so all 40 writes must have been answered
    // by then, and in the order they were sent.
    QCOMPARE(harness_->run(harness_->currentPage(), QStringLiteral("window.answered")).toList(), inOrder);
    QCOMPARE(contentOf(file).trimmed(), QByteArray("v40"));
}

// Downloads that never end hold up no file action: more of them than the background pool has threads.
void StorageFileTest::slowDownloadsDoNotHoldUpReads() {
    // The server takes requests and never answers them, which keeps every download open for the
    // whole test.
    RawHttpServer server;
    server.respondAlways(RawHttpServer::noAnswer());
    QVERIFY(server.listen());
    const QString file = path(QStringLiteral("read while downloading.txt"));
    QVERIFY(writeBytes(file, "here"));
    // With 8 threads reported by Qt, the loop starts 2 * (8 + 1) = 18 downloads, each with its own
    // address ending in its number. The read is sent last, so it stands behind all of them. The
    // two texts go in with one arg() call, so a percent sign in the first cannot be taken for a
    // place to fill.
    harness_->run(harness_->currentPage(),
                  QStringLiteral(R"(
        window.downloads = 0;
        window.readText = null;
        for (let i = 0; i < 2 * %1; ++i)
            lumo.call('File', 'getImageInfo', %2 + i).finally(() => ++window.downloads);
        lumo.call('File', 'readAsString', %3).then(text => { window.readText = text; });
    )")
                      .arg(QThread::idealThreadCount() + 1)
                      .arg(quoted(server.url(QStringLiteral("/slow/"))), quoted(file)));
    QVERIFY(harness_->waitFor(harness_->currentPage(), QStringLiteral("window.readText !== null"), 5000));
    QCOMPARE(harness_->run(harness_->currentPage(), QStringLiteral("window.readText")).toString(),
             QStringLiteral("here"));
    // finally() counts failures as well as successes. A count of 0 shows that the read was
    // answered while all downloads were still open, not after some had given up.
    QCOMPARE(harness_->run(harness_->currentPage(), QStringLiteral("window.downloads")).toInt(), 0);
}

void StorageFileTest::relativePathsAreRefused_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("args");
    // clang-format off
    QTest::newRow("read") << "readAsString" << R"(["notes.txt"])";
    QTest::newRow("write") << "writeAsString" << R"(["notes.txt","text"])";
    QTest::newRow("write up a folder") << "writeAsString" << R"(["../notes.txt","text"])";
    QTest::newRow("write to an empty path") << "writeAsString" << R"(["","text"])";
    QTest::newRow("remove") << "removeFile" << R"(["notes.txt"])";
    // The scheme makes this a file URL, but the path in it is still relative.
    QTest::newRow("image information") << "getImageInfo" << R"(["file:notes.txt"])";
    // One of the two paths is absolute here and in the next row, so the refusal must come from the
    // other one.
    QTest::newRow("compress from") << "imageCompress" << R"([{"source":"file:notes.txt","savePath":"/tmp/x.jpg"}])";
    QTest::newRow("compress to") << "imageCompress" << R"([{"source":"file:///dev/null","savePath":"notes.jpg","isSaved":true}])";
    // clang-format on
}

// Relative paths would resolve against wherever lumo-debug was started.
void StorageFileTest::relativePathsAreRefused() {
    QFETCH(QString, action);
    QFETCH(QString, args);
    const QString workingFolder = QDir::currentPath();
    // Moves to the folder that holds notes.txt, so that a relative path wrongly accepted would
    // reach a real file and show up in the last two checks. The working folder belongs to the
    // whole process.
    QVERIFY(QDir::setCurrent(dir_->path()));
    const auto outcome = call(action, args);
    // Restored before the answer is checked, because a failing QCOMPARE returns at once and would
    // leave the later tests in the wrong folder.
    QVERIFY(QDir::setCurrent(workingFolder));
    QCOMPARE(outcome.first, QStringLiteral("error"));
    QVERIFY2(outcome.second.startsWith(QStringLiteral("string The path must be absolute: ")),
             qPrintable(outcome.second));
    QCOMPARE(contentOf(path(QStringLiteral("notes.txt"))), QByteArray("not an image"));
    QVERIFY(!QFile::exists(path(QStringLiteral("notes.jpg"))));
}

void StorageFileTest::imageInfo_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // A null text, unlike an empty one, marks the rows that expect an error. imageInfo() tells
    // them apart with isNull().
    const QString none;
    QTest::newRow("a 640 by 480 picture") << url(QStringLiteral("picture.png")) << "picture.png"
                                          << "640"
                                          << "480";
    QTest::newRow("orientation mark applied") << url(QStringLiteral("side.jpg")) << "side.jpg"
                                              << "20"
                                              << "40";
    // A file that exists but is no image is still a success: it has its size in bytes, and 0 for
    // width and height.
    QTest::newRow("a text file") << url(QStringLiteral("notes.txt")) << "notes.txt"
                                 << "0"
                                 << "0";
    QTest::newRow("a text with spaces is no URL")
        << QStringLiteral("file://") + path(QStringLiteral("on its side.jpg")) << none << none << none;
    QTest::newRow("escaped spaces are") << url(QStringLiteral("on its side.jpg")) << "on its side.jpg"
                                        << "20"
                                        << "40";
    QTest::newRow("a missing file") << url(QStringLiteral("missing.png")) << none << none << none;
    QTest::newRow("a folder") << url(QStringLiteral("folder")) << none << none << none;
    QTest::newRow("a path is no URL") << path(QStringLiteral("picture.png")) << none << none << none;
}

void StorageFileTest::imageInfo() {
    QFETCH(QString, source);
    QFETCH(QString, file);
    QFETCH(QString, width);
    QFETCH(QString, height);
    const auto outcome = call(QStringLiteral("getImageInfo"), QStringLiteral("[%1]").arg(quoted(source)));
    if (file.isNull()) {
        QCOMPARE(outcome,
                 qMakePair(QStringLiteral("error"), QStringLiteral("string Can not find the image.")));
        return;
    }
    // The expected size is taken from the file on disk, as the encoded length depends on the image
    // library. All three values are texts, not numbers.
    const QString size = QString::number(QFileInfo(path(file)).size());
    QCOMPARE(outcome.first, QStringLiteral("success"));
    // Skips the 7 characters of "object " that call() puts in front, leaving the JSON alone.
    const QVariantMap info = JsonText::read(outcome.second.mid(7))->toMap();
    QCOMPARE(info, (QVariantMap{{"size", size}, {"width", width}, {"height", height}}));
}

void StorageFileTest::imageInfoOverHttp() {
    const QByteArray png = contentOf(path(QStringLiteral("picture.png")));
    RawHttpServer server;
    server.respondAlways(RawHttpServer::response(200, png, {{"Content-Type", "image/png"}}));
    QVERIFY(server.listen());
    const auto outcome = call(QStringLiteral("getImageInfo"),
                              QStringLiteral("[%1]").arg(quoted(server.url(QStringLiteral("/p.png")))));
    QCOMPARE(outcome.first, QStringLiteral("success"));
    QCOMPARE(JsonText::read(outcome.second.mid(7))->toMap(),
             (QVariantMap{{"size", QString::number(png.size())}, {"width", "640"}, {"height", "480"}}));

    // Replaces the answer given so far. The body does arrive, but with status 404 it must count as
    // no image, not as one of size 0 by 0.
    server.respondAlways(RawHttpServer::response(404, "gone"));
    QCOMPARE(call(QStringLiteral("getImageInfo"), QStringLiteral("[%1]").arg(quoted(server.url()))),
             qMakePair(QStringLiteral("error"), QStringLiteral("string Can not find the image.")));
}

// Each row: the options besides source and savePath, the JPEG quality expected in the file (-1: no
// file), and the answer.
void StorageFileTest::imageCompress_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("kind");
    const QString side = QStringLiteral("side.jpg");
    // Without usable sizes the expected quality is a fixed 19. A width of 0 counts as no size,
    // even with a height beside it.
    QTest::newRow("no sizes") << side << R"("isSaved":true)" << 19 << "success";
    QTest::newRow("width 0 whatever the height")
        << side << R"("isSaved":true,"width":0,"height":800)" << 19 << "success";
    // The quality is the smaller size as a percentage of the larger: 300 of 600 gives 50 in either
    // order, and 64 of 64 gives 100.
    QTest::newRow("smaller over larger")
        << side << R"("isSaved":true,"width":300,"height":600)" << 50 << "success";
    QTest::newRow("larger over smaller")
        << side << R"("isSaved":true,"width":600,"height":300)" << 50 << "success";
    QTest::newRow("equal sizes") << side << R"("isSaved":true,"width":64,"height":64)" << 100 << "success";
    QTest::newRow("isSaved false writes nothing")
        << side << R"("isSaved":false,"width":10,"height":10)" << -1 << "success";
    QTest::newRow("isSaved absent writes nothing") << side << R"("width":10)" << -1 << "success";
    // The same bytes succeed when nothing is to be saved and fail when something is, so it is
    // saving that needs a readable image.
    QTest::newRow("bytes that are no image, not to be saved") << "notes.txt"
                                                              << R"("isSaved":false)" << -1 << "success";
    QTest::newRow("bytes that are no image, to be saved") << "notes.txt"
                                                          << R"("isSaved":true)" << -1 << "error";
}

void StorageFileTest::imageCompress() {
    QFETCH(QString, source);
    QFETCH(QString, options);
    QFETCH(int, quality);
    QFETCH(QString, kind);
    const QString savePath = path(QStringLiteral("compressed.jpg"));
    // All rows save to one path. A file left by an earlier row would spoil the check that nothing
    // was written.
    QFile::remove(savePath);
    // The options are pieces of JSON and go in unquoted. All three texts are filled in by one
    // arg() call, so that a "%20" in the encoded URL is not taken for a place to fill.
    const auto outcome =
        call(QStringLiteral("imageCompress"), QStringLiteral("[{\"source\":%1,\"savePath\":%2,%3}]")
                                                  .arg(quoted(url(source)), quoted(savePath), options));
    QCOMPARE(outcome.first, kind);
    // The path is answered and logged on every success, even when isSaved is false or absent and
    // no file is written.
    if (kind == QLatin1String("success")) {
        QCOMPARE(outcome.second, QStringLiteral("string ") + savePath);
        QVERIFY(harness_->logContains(QStringLiteral("图片路径:") + savePath));
    }
    if (quality < 0) {
        QVERIFY(!QFile::exists(savePath));
        return;
    }
    const QImage upright = uprightImage(contentOf(path(source)));
    // The sizes in the options set only the quality: the picture keeps its own 20 by 40, turned
    // upright.
    QCOMPARE(upright.size(), QSize(20, 40));
    // Compares whole files, so a wrong size, a missing turn or another quality shows up in one
    // check.
    QCOMPARE(contentOf(savePath), encoded(upright, "jpeg", quality));
}

LUMO_TEST_MAIN(StorageFileTest)
#include "tst_storage_file.moc"
