// The document preview: which files count as text, the converted copies in tmp/ (bytes, reuse,
// failures that change nothing) and what the viewer shows for each kind of file.
#include "../support/TestApplication.h"
#include "core/Log.h"
#include "platform/device/DeviceProfile.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/ActionSheet.h"
#include "plugins/app/QLViewController.h"
#include "plugins/app/TextEncodings.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickItem>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

const QString chinese = QStringLiteral("中文内容，编码测试。Hello");

// The order matters: choose() passes the value on as the index of the sheet's entry, so Ascii is 0
// and Cancel is 6.
enum Choice { Ascii, Utf8, Utf16, Utf16BigEndian, Gb2312, Gb18030, Cancel };

// QStringEncoder writes no byte order mark unless asked to, so the bytes returned hold the text
// alone.
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// The form expected of each converted copy: the mark FF FE, then the text in little endian. The
// first character, U+4E2D, comes out as FF FE 2D 4E.
QByteArray utf16LittleEndianCopy(const QString &text) {
    return QByteArray("\xFF\xFE", 2) + encoded(text, QStringConverter::Utf16LE);
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A failed check returns from this helper only; the calling test is marked as failed but runs
    // on. The file is closed on return, so a preview opened afterwards sees all the bytes.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing copy fails a comparison with the
    // bytes expected of it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::shared_ptr<QLViewController> openPreview(const QString &path) {
    auto preview = QLViewController::create();
    // The file is set before the view is first asked for. The tests look at the button and the
    // shown document only after both steps.
    preview->setQlFileUrl(QUrl::fromLocalFile(path));
    preview->view();
    return preview;
}

// Taps the encoding button's choice in the sheet, as the user does.
void choose(QLViewController &preview, Choice choice) {
    QVERIFY(preview.encodingButton());
    // The signal is emitted by name on the button itself, so no window or mouse event is needed.
    QMetaObject::invokeMethod(preview.encodingButton(), "clicked");
    QVERIFY(preview.choiceSheet());
    preview.choiceSheet()->choose(int(choice));
}

} // namespace

class QLViewControllerTest : public QObject {
    Q_OBJECT
    QTemporaryDir files_;
    QStringList log_;
    int logSink_ = 0;

    QString file(const QString &name) const { return files_.filePath(name); }
    // A copy is named after the file alone, without its folder. Two files of the same name in
    // different folders therefore share one copy.
    QString copyOf(const QString &name) const {
        return ApplicationFolders::tmpDir() + QLatin1Char('/') + name;
    }

private slots:
    void initTestCase() {
        // The sink holds a pointer to this object, so cleanupTestCase() has to remove it before
        // the object ends.
        logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) { log_.append(line); });
    }
    void cleanupTestCase() { Log::removeSink(logSink_); }
    // Runs before each test and each data row, so log checks see only the lines of their own row.
    // Files and copies are not cleared, which is why the tests use names of their own.
    void init() { log_.clear(); }

    void whatIsShown_data();
    void whatIsShown();
    void encodingButtonSitsInTheBar_data();
    void encodingButtonSitsInTheBar();
    void bigEndianChoiceWritesALittleEndianCopy();
    void undecodableBytesShowAsReplacements_data();
    void undecodableBytesShowAsReplacements();
    void cancelChangesNothing();
    void copyIsReusedForEveryFileOfThatName();
    void fileInTmpIsLeftIntact();
};

void QLViewControllerTest::whatIsShown_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no file
    QTest::addColumn<bool>("textFile");
    QTest::addColumn<QString>("kind");
    QByteArray png;
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QByteArray pdf;
    {
        // A PDF is complete only when its writer ends. Leaving this block destroys the painter,
        // then the writer, then the buffer, and only after that are the bytes used in a row.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("page one"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("page two"));
    }
    const QByteArray utf8 = chinese.toUtf8();
    // clang-format off
    QTest::newRow("TXT in capitals is text") << "upper.TXT" << utf8 << true << "text";
    // Only the .txt extension, in capitals or not, counts as a text file and brings the encoding
    // button. Other files may still be shown as text.
    QTest::newRow(".text is shown, without the button") << "note.text" << utf8 << false << "text";
    QTest::newRow("no extension, without the button") << "README" << utf8 << false << "text";
    QTest::newRow("picture") << "red.png" << png << false << "image";
    QTest::newRow("pdf") << "two.pdf" << pdf << false << "pdf";
    QTest::newRow("html") << "page.html" << QByteArray("<html><body>hi</body></html>") << false << "html";
    QTest::newRow("missing file") << "gone.pdf" << QByteArray() << false << "unsupported";
    // Whether a file is a text file depends on its name alone, so the button is there even when
    // the file is missing.
    QTest::newRow("missing text file") << "gone.txt" << QByteArray() << true << "unsupported";
    // The length is given because the data begins with a zero byte. Read as a C string it would be
    // empty, and empty means that no file is written.
    QTest::newRow("other file") << "data.bin" << QByteArray("\x00\x01\x02\xff", 4) << false << "unsupported";
    // clang-format on
}

void QLViewControllerTest::whatIsShown() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, textFile);
    QFETCH(QString, kind);
    if (!bytes.isEmpty())
        writeFile(file(name), bytes);
    auto preview = openPreview(file(name));
    QCOMPARE(preview->isTextFile(), textFile);
    QCOMPARE(preview->encodingButton() != nullptr, textFile);
    QCOMPARE(DocumentPreview::kindName(preview->preview().kind()), kind);
    QCOMPARE(preview->preview().fileName(), name);
    if (kind == QLatin1String("text"))
        QCOMPARE(preview->preview().text(), chinese);
    if (kind == QLatin1String("pdf"))
        QCOMPARE(preview->preview().images().size(), 2);
    if (textFile && kind == QLatin1String("text")) {
        // The list's contains() compares whole entries, so these log lines must match exactly,
        // down to the two spaces after the colon.
        QVERIFY(log_.contains(QStringLiteral("原文件编码:  4")));
        QVERIFY(log_.contains(QStringLiteral("原文件内容:  ") + chinese));
    }
    if (textFile && bytes.isEmpty())
        QVERIFY(log_.contains(QStringLiteral("原文件内容:  (null)")));
}

void QLViewControllerTest::encodingButtonSitsInTheBar_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QRectF>("frame");
    QTest::newRow("phone") << "phone" << QRectF(200, 7, 43, 30);
    QTest::newRow("tablet") << "tablet" << QRectF(650, 7, 43, 30);
}

void QLViewControllerTest::encodingButtonSitsInTheBar() {
    QFETCH(QString, device);
    QFETCH(QRectF, frame);
    // A copy, not a reference, so that it keeps the old profile after setCurrent(). It is put back
    // as soon as the preview is open, because a failed check below returns at once and would leave
    // later tests on the wrong device.
    const DeviceProfile before = DeviceProfile::current();
    DeviceProfile::setCurrent(*DeviceProfile::named(device));
    writeFile(file(device + ".txt"), "plain");
    auto preview = openPreview(file(device + ".txt"));
    DeviceProfile::setCurrent(before);
    QQuickItem *button = preview->encodingButton();
    QVERIFY(button);
    QCOMPARE(button->parentItem(), preview->navigationBar());
    QCOMPARE(QRectF(button->position(), button->size()), frame);
    QCOMPARE(button->property("title").toString(), QStringLiteral("编码"));
    QVERIFY(std::any_of(log_.begin(), log_.end(),
                        [](const QString &line) { return line.startsWith("subview <"); }));
}

void QLViewControllerTest::bigEndianChoiceWritesALittleEndianCopy() {
    // The file carries no byte order mark, so its bytes do not announce their order and the user's
    // choice has to supply it. The copy has the mark and the opposite order.
    const QByteArray original = encoded(chinese, QStringConverter::Utf16BE);
    writeFile(file("be.txt"), original);
    auto preview = openPreview(file("be.txt"));
    choose(*preview, Utf16BigEndian);
    QCOMPARE(preview->stringEncoding(), TextEncodings::utf16BigEndian);
    QCOMPARE(readFile(copyOf("be.txt")), utf16LittleEndianCopy(chinese));
    QCOMPARE(preview->preview().path(), copyOf("be.txt"));
    QCOMPARE(preview->preview().text(), chinese);
    QCOMPARE(readFile(file("be.txt")), original);
}

void QLViewControllerTest::undecodableBytesShowAsReplacements_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("choice");
    QStringEncoder toGb("GB18030");
    const QByteArray gb = toGb.encode(chinese);
    QTest::newRow("GB18030 read as UTF-8") << gb << int(Utf8);
    QTest::newRow("GB18030 read as ASCII") << gb << int(Ascii);
    QTest::newRow("UTF-8 read as ASCII") << chinese.toUtf8() << int(Ascii);
}

// The title stays, the text shows what could be read, the log says why, and neither the earlier
// copy nor the file changes.
void QLViewControllerTest::undecodableBytesShowAsReplacements() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, choice);
    writeFile(file("zh.txt"), bytes);
    // Opening the file shows this copy first. The choice has to go back to the original: the copy
    // is plain ASCII and would decode without a single replacement character.
    writeFile(copyOf("zh.txt"), "earlier copy");
    auto preview = openPreview(file("zh.txt"));
    choose(*preview, Choice(choice));
    QCOMPARE(preview->preview().kind(), DocumentPreview::Kind::Text);
    QCOMPARE(preview->preview().fileName(), QStringLiteral("zh.txt"));
    QVERIFY(preview->preview().text().contains(QChar(QChar::ReplacementCharacter)));
    const auto *title = preview->view()->findChild<QQuickItem *>(QStringLiteral("previewTitle"));
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), QStringLiteral("zh.txt"));
    // A title with the right text but no width would not be visible.
    QVERIFY(title->width() > 0);
    QVERIFY2(!log_.filter(QStringLiteral("undecodable bytes")).isEmpty(), qPrintable(log_.join('\n')));
    QCOMPARE(readFile(copyOf("zh.txt")), QByteArray("earlier copy"));
    QCOMPARE(readFile(file("zh.txt")), bytes);
    QFile::remove(copyOf("zh.txt"));
}

void QLViewControllerTest::cancelChangesNothing() {
    writeFile(file("cancel.txt"), chinese.toUtf8());
    auto preview = openPreview(file("cancel.txt"));
    choose(*preview, Cancel);
    // Zero is the encoding of a preview for which none has been chosen; cancelling leaves it so.
    QCOMPARE(preview->stringEncoding(), quint64(0));
    // The sheet may take a moment to go away, so this is polled instead of checked once.
    QTRY_VERIFY(!preview->choiceSheet());
    QVERIFY(!QFile::exists(copyOf("cancel.txt")));
    QCOMPARE(preview->preview().path(), file("cancel.txt"));
    QCOMPARE(preview->preview().text(), chinese);
}

void QLViewControllerTest::copyIsReusedForEveryFileOfThatName() {
    QVERIFY(QDir(files_.path()).mkpath("elsewhere"));
    QStringEncoder toGb("GB18030");
    // GB18030 is not among the encodings built into Qt, so the encoder may be unavailable. The
    // test stops here instead of writing a file without the expected bytes.
    QVERIFY(toGb.isValid());
    writeFile(file("same.txt"), toGb.encode(chinese));
    // The content differs on purpose: if this file itself were shown in the second pass below, the
    // text would not be the Chinese one.
    writeFile(file("elsewhere/same.txt"), "another file of the same name");
    auto first = openPreview(file("same.txt"));
    choose(*first, Gb18030);
    QCOMPARE(first->preview().text(), chinese);

    for (const QString &path : {file("same.txt"), file("elsewhere/same.txt")}) {
        log_.clear();
        auto again = openPreview(path);
        QCOMPARE(again->preview().path(), copyOf("same.txt"));
        QCOMPARE(again->preview().text(), chinese);
        QVERIFY(again->encodingButton());
        // The log lines about the original file are absent, which shows that a preview opened on
        // an existing copy does not go through the original first.
        QVERIFY(log_.filter(QStringLiteral("原文件")).isEmpty());
    }
}

// For a file already in tmp/ the usual copy would have the file's own path and overwrite it. The
// copy gets ".utf16" before the extension instead, so own.txt leads to own.utf16.txt.
void QLViewControllerTest::fileInTmpIsLeftIntact() {
    const QString inTmp = copyOf("own.txt");
    const QByteArray original = encoded(chinese, QStringConverter::Utf16BE);
    writeFile(inTmp, original);
    auto preview = openPreview(inTmp);
    // Before any choice the file is shown from its own path, just as a reused copy would be.
    QCOMPARE(preview->preview().path(), inTmp);
    choose(*preview, Utf16BigEndian);
    QCOMPARE(readFile(inTmp), original);
    QCOMPARE(preview->preview().path(), copyOf("own.utf16.txt"));
    QCOMPARE(preview->preview().text(), chinese);
    QCOMPARE(readFile(copyOf("own.utf16.txt")), utf16LittleEndianCopy(chinese));
}

LUMO_TEST_MAIN(QLViewControllerTest)
#include "tst_qlviewcontroller.moc"
