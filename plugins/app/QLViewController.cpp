/*
 * Shows one local file and, if it is text, lets the reader choose the encoding it is read in.
 * previewItemAt decides what appears: the source, a copy left by an earlier choice, or a copy
 * converted now. When the bytes do not fit the choice, it returns nothing and leaves a replacement
 * text in undecodable_ for previewWithoutItem. A choice goes from the button through the sheet and
 * choiceMade to the delegate, by default this controller, which stores the number and reloads.
 */
#include "plugins/app/QLViewController.h"

#include "core/Log.h"
#include "platform/device/DeviceProfile.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/AtomicFile.h"
#include "platform/views/ActionSheet.h"
#include "platform/views/QuickEngine.h"
#include "plugins/app/TextEncodings.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>

namespace {

const QString textExtension = QStringLiteral("txt");

// Where the button sits in the bar, by device.
QRectF encodingButtonFrame() {
    const qreal x = DeviceProfile::current().idiom == DeviceProfile::Idiom::Pad ? 650 : 200;
    return {x, 7, 43, 30};
}

QString describe(const QQuickItem *item) {
    return QStringLiteral("<%1: 0x%2; name = \"%3\"; frame = (%4 %5; %6 %7)>")
        .arg(QString::fromLatin1(item->metaObject()->className()))
        .arg(quintptr(item), 0, 16)
        .arg(item->objectName())
        .arg(item->x())
        .arg(item->y())
        .arg(item->width())
        .arg(item->height());
}

// One log line per item below the bar, labelled by its depth; a dump only a verbose terminal shows.
void logTree(const QQuickItem *item, int depth = 0) {
    // The number of labels also limits the walk: depths 0 to 4 have one, and anything deeper is
    // left out of the dump.
    static const QStringList labels{QStringLiteral("subview %@"), QStringLiteral("v.subview %@"),
                                    QStringLiteral("v2.subview %@"), QStringLiteral("v3.subview %@"),
                                    QStringLiteral("v4.subview %@")};
    if (depth >= labels.size())
        return;
    for (const QQuickItem *child : item->childItems()) {
        Log::writeDetail(Log::format(labels[depth], {describe(child)}));
        logTree(child, depth + 1);
    }
}

// Writes the low byte of each unit first, whatever the machine's own byte order: U+4E2D becomes 2D
// 4E. Surrogate pairs pass through as their two units.
QByteArray utf16LittleEndianWithMark(const QString &text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        bytes.append(char(code & 0xFF));
        bytes.append(char(code >> 8));
    }
    return bytes;
}

// Nothing means the file could not be opened; an empty file gives an empty array instead.
std::optional<QByteArray> readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

// The data source must be in place before the base class loads. isTextFile_ is set by
// previewItemAt, so it is tested after the base call, and the button appears only if the item has
// been asked for by then.
void QLViewController::viewDidLoad() {
    if (!qlFileUrl_.isEmpty()) {
        if (!dataSource())
            setDataSource(this);
        if (!delegate_)
            delegate_ = this;
    }
    PreviewController::viewDidLoad();
    if (isTextFile_)
        addEncodingButton();
}

// A source docs/a.txt gets tmp/a.txt; a source that is itself tmp/a.txt gets tmp/a.utf16.txt.
QString QLViewController::copyPath() const {
    const QFileInfo source(qlFileUrl_.toLocalFile());
    const QString tmp = ApplicationFolders::tmpDir();
    const QFileInfo copy(tmp + QLatin1Char('/') + source.fileName());
    // The canonical paths also catch a link in tmp/ that leads to the source. They are compared
    // only when the copy exists, since a missing file has no canonical path.
    if (copy.absoluteFilePath() != source.absoluteFilePath() &&
        (!copy.exists() || copy.canonicalFilePath() != source.canonicalFilePath()))
        return copy.filePath();
    // The file is in tmp/ already: its copy must not replace it.
    return tmp + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".utf16.") + source.suffix();
}

int QLViewController::numberOfPreviewItems(PreviewController *) {
    return 1;
}

std::optional<QString> QLViewController::previewItemAt(PreviewController *, int) {
    // Drops the text of an earlier choice that did not fit, so that it cannot appear for this one.
    undecodable_.reset();
    const QString source = qlFileUrl_.toLocalFile();
    if (QFileInfo(source).suffix().toLower() != textExtension)
        return source;
    isTextFile_ = true;
    // 0 stands for no choice yet and is no encoding's number. A choice is tested before an
    // existing copy, or the old copy would hide the new conversion.
    if (stringEncoding_ != 0)
        return convertedCopy(source);
    const QString copy = copyPath();
    if (QFileInfo(copy).isFile())
        return copy;
    logOriginal(source);
    return source;
}

// Decodes strictly and writes the copy only when the whole text fits, so a wrong choice never
// replaces an earlier good copy.
std::optional<QString> QLViewController::convertedCopy(const QString &source) {
    const std::optional<QByteArray> bytes = readAll(source);
    if (!bytes)
        return source; // the viewer says that it cannot show the file
    const std::optional<QString> text = TextEncodings::decode(*bytes, stringEncoding_);
    if (!text) {
        // The copy and the file stay as they are; the reader sees where the bytes do not fit.
        const QString title =
            TextEncodings::byNumber(stringEncoding_).value_or(TextEncodings::Encoding{}).title;
        Log::print(
            QStringLiteral("QLViewController: %@ is not %@ text; undecodable bytes are shown as \uFFFD "
                           "and no converted copy is written."),
            {source, title});
        undecodable_ =
            DocumentPreview::ofText(source, TextEncodings::decodeReplacing(*bytes, stringEncoding_));
        return std::nullopt;
    }
    const QString copy = copyPath();
    // After a failed write undecodable_ is still empty, so previewWithoutItem has nothing to offer
    // either.
    if (const std::optional<QString> reason = AtomicFile::replace(copy, utf16LittleEndianWithMark(*text))) {
        Log::print(QStringLiteral("QLViewController: the converted copy %@ was not written: %@"),
                   {copy, *reason});
        return std::nullopt;
    }
    return copy;
}

std::optional<DocumentPreview> QLViewController::previewWithoutItem(PreviewController *) {
    return undecodable_;
}

// Changes nothing in the preview; a file that cannot be read is logged as encoding 0 with null
// text.
void QLViewController::logOriginal(const QString &source) {
    const std::optional<QByteArray> bytes = readAll(source);
    const TextEncodings::Detection detection =
        bytes ? TextEncodings::detect(*bytes) : TextEncodings::Detection();
    Log::print(QStringLiteral("原文件编码:  %d"), {detection.number});
    Log::print(QStringLiteral("原文件内容:  %@"), {detection.text ? QVariant(*detection.text) : QVariant()});
}

// Does nothing without a bar, or while the button exists, so a repeated call adds no second one.
void QLViewController::addEncodingButton() {
    QQuickItem *bar = navigationBar();
    if (!bar || encodingButton_)
        return;
    logTree(bar);
    encodingButton_ =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/SystemButton.qml")), bar,
                            {{QStringLiteral("title"), QStringLiteral("编码")}});
    if (!encodingButton_)
        return;
    // The object parent makes the bar delete the button; encodingButton_ then becomes null by
    // itself.
    encodingButton_->setParent(bar);
    encodingButton_->setObjectName(QStringLiteral("encodingButton"));
    const QRectF frame = encodingButtonFrame();
    encodingButton_->setPosition(frame.topLeft());
    encodingButton_->setSize(frame.size());
    // Keeps the title from running under the button, whose left edge is the limit.
    setTitleRightLimit(frame.x());
    // Connected by name because clicked() belongs to the QML item. The slot's spelling must match
    // its declaration exactly: a mismatch shows up only at run time.
    connect(encodingButton_, SIGNAL(clicked()), this, SLOT(encodeingChangeClicked()));
}

void QLViewController::encodeingChangeClicked() {
    QStringList titles;
    for (const TextEncodings::Encoding &encoding : TextEncodings::choices())
        titles << encoding.title;
    // The sheet's answer may come after the controller is gone; the guarded pointer then turns it
    // into nothing.
    QPointer<QLViewController> self(this);
    choiceSheet_ = ActionSheet::show(view(), titles, QStringLiteral("取消"), [self](int index) {
        if (self)
            self->choiceMade(index);
    });
}

// The index counts in the order of TextEncodings::choices(), from which the sheet's titles were
// also built: 2 means UTF-16, number 10. An index outside the list leaves the encoding as it was.
void QLViewController::choiceMade(int index) {
    const QList<TextEncodings::Encoding> choices = TextEncodings::choices();
    if (delegate_ && index >= 0 && index < choices.size())
        delegate_->choiceCFStringEncoding(this, choices[index].number);
}

void QLViewController::choiceCFStringEncoding(QLViewController *controller, quint64 stringEncoding) {
    stringEncoding_ = stringEncoding;
    controller->reloadData();
}
