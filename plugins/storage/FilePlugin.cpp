/*
 * Checks the arguments of each action at once, then does the file work as a task on the shared
 * queue. Image actions go through load, which reads local files on the queue or downloads first
 * and queues the body afterwards; the text and delete actions queue their task directly. The check
 * helpers answer the error themselves, so a caller stops without answering again. Tasks use the
 * plain this pointer, which stays valid because inOrder and the download callbacks hold a shared
 * pointer to the plugin.
 */
#include "plugins/storage/FilePlugin.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "plugins/storage/FileQueue.h"
#include "plugins/storage/UrlContent.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStringDecoder>

namespace {

const bool registered =
    PluginRegistry::add<FilePlugin>(QStringLiteral("File"), {{"getImageInfo", &FilePlugin::getImageInfo},
                                                             {"imageCompress", &FilePlugin::imageCompress},
                                                             {"readAsString", &FilePlugin::readAsString},
                                                             {"writeAsString", &FilePlugin::writeAsString},
                                                             {"removeFile", &FilePlugin::removeFile}});

const QString imageNotFound = QStringLiteral("Can not find the image.");
const QString fileNotFound = QStringLiteral("Can not find the file.");

QString relativePathError(const QString &path) {
    return QStringLiteral("The path must be absolute: %1").arg(path);
}

// Broken symbolic links count as something at the path: they can be removed and replaced.
bool existsAt(const QString &path) {
    const QFileInfo info(path);
    // exists() follows links and is false when the target is gone, hence the second test.
    return info.exists() || info.isSymLink();
}

// The size of the image as displayed upright; empty when the bytes are no image.
QSize uprightSize(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    // Some formats do not tell their size without decoding, so the whole image is read as a
    // fallback. Bytes that are no image end up here too and give an empty size.
    if (!size.isValid())
        return reader.read().size();
    // The stored size ignores the orientation mark. The flag is part of every quarter-turn
    // transformation, 270 degrees included, so a 400 by 300 photo marked that way is reported as
    // 300 by 400; a half turn keeps its sides.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

// The numbers travel as texts. Bytes that are no image still get an answer: 12 such bytes give
// size "12" with width and height "0".
QString imageInfo(const QByteArray &bytes) {
    const QSize size = uprightSize(bytes);
    const QVariantMap info{{QStringLiteral("size"), QString::number(quint64(bytes.size()))},
                           {QStringLiteral("width"), QString::number(size.isValid() ? size.width() : 0)},
                           {QStringLiteral("height"), QString::number(size.isValid() ? size.height() : 0)}};
    return *JsonText::write(info);
}

// Quality from 0 to 1: a fixed strong compression unless both sides are given, then their ratio.
double jpegQuality(qint64 width, qint64 height) {
    // A missing or unreadable side arrives as 0, and this also keeps zero out of the division
    // below.
    if (width == 0 || height == 0)
        return 0.1875;
    // Order and sign of the sides do not matter: 300 by 400 and 400 by 300 both give 0.75. The
    // sides steer only the quality; the image is not resized.
    const double a = double(qAbs(width));
    const double b = double(qAbs(height));
    return qMin(a, b) / qMax(a, b);
}

std::optional<QByteArray> encodeJpeg(const QByteArray &source, double quality) {
    QBuffer input;
    input.setData(source);
    QImageReader reader(&input);
    // Turns the pixels upright while reading, because the new JPEG is written without the source's
    // orientation mark and would otherwise show rotated.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    // Qt takes the quality from 0 to 100, so 0.75 becomes 75 and the fixed 0.1875 becomes 19.
    writer.setQuality(qRound(quality * 100));
    if (!writer.write(image))
        return std::nullopt;
    return jpeg;
}

// The file's text, or a null text for a folder or bytes that are not UTF-8.
QString readUtf8(const QString &path) {
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return QString();
    // Stateless makes a character cut off at the end of the file count as an error; otherwise the
    // decoder would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return QString();
    // An empty file must give an empty text that is not null, since null tells the caller that the
    // reading failed.
    return text.isNull() ? QStringLiteral("") : text;
}

// A link to a folder also reports isDir(), so links are sorted out first: only the link is removed
// and the folder behind it keeps its content.
bool removeAt(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

// The queued function owns a shared pointer to the plugin, which is what lets the tasks capture a
// plain this.
void FilePlugin::inOrder(std::function<void()> task) {
    FileQueue::shared().run([self = shared_from_this(), task = std::move(task)] { task(); });
}

void FilePlugin::load(const QUrl &url, const PluginCommand &command,
                      std::function<void(const Bytes &bytes)> task) {
    // An invalid URL takes this branch as well: readFile returns nothing for it, so the task runs
    // and can answer its usual error.
    if (!url.isValid() || url.isLocalFile()) {
        inOrder([url, task] { task(UrlContent::readFile(url)); });
        return;
    }
    // The transfer holds the plugin until its bytes are queued.
    const std::shared_ptr<ContainerPlugin> keepAlive = shared_from_this();
    downloads_.setOrigin(
        {command.service, command.action, webView() ? webView()->url().toString() : QString()});
    downloads_.send(
        QStringLiteral("GET"), url.toString(QUrl::FullyEncoded), QVariant(),
        [this, keepAlive, task](const HttpResponse &, const QByteArray &body) {
            inOrder([task, body] { task(body); });
        },
        [keepAlive, task](const HttpError &) { task(std::nullopt); });
}

bool FilePlugin::failsRelativePath(const PluginCommand &command, const QString &path) {
    if (!QDir::isRelativePath(path))
        return false;
    fail(command, relativePathError(path));
    return true;
}

// When this returns nothing the command has already been answered, so the caller must return
// without answering.
std::optional<QString> FilePlugin::pathArgument(const PluginCommand &command) {
    const Argument<QString> path = command.text(0, QStringLiteral("path"));
    if (!path) {
        fail(command, path.error());
        return std::nullopt;
    }
    if (failsRelativePath(command, *path))
        return std::nullopt;
    return *path;
}

// Called inside the queued tasks, so it sees the effect of the writes and deletions queued before
// it.
bool FilePlugin::foundAt(const PluginCommand &command, const QString &path) {
    if (!existsAt(path)) {
        Log::print(QStringLiteral("文件不存在:%@"), {path});
        fail(command, fileNotFound);
        return false;
    }
    Log::print(QStringLiteral("文件存在:%@"), {path});
    return true;
}

void FilePlugin::getImageInfo(const PluginCommand &command) {
    // A missing argument or an unsupported scheme becomes an invalid URL, which load turns into no
    // bytes and so into the image-not-found error.
    const QUrl url = UrlContent::parse(command.text(0).valueOr(QString()));
    if (url.isLocalFile() && failsRelativePath(command, url.toLocalFile()))
        return;
    load(url, command, [this, command](const Bytes &bytes) {
        if (bytes)
            succeed(command, imageInfo(*bytes));
        else
            fail(command, imageNotFound);
    });
}

void FilePlugin::imageCompress(const PluginCommand &command) {
    const Argument<QVariantMap> options = command.map(0, QStringLiteral("options"));
    if (!options) {
        fail(command, options.error());
        return;
    }
    const QUrl sourceUrl = UrlContent::parse(options->value(QStringLiteral("source")).toString());
    const QString savePath = options->value(QStringLiteral("savePath")).toString();
    const bool isSaved = options->value(QStringLiteral("isSaved")).toBool();
    // Both paths are checked before loading, so a relative save path is refused without a
    // download. The save path matters only when the result is to be saved.
    if ((sourceUrl.isLocalFile() && failsRelativePath(command, sourceUrl.toLocalFile())) ||
        (isSaved && failsRelativePath(command, savePath)))
        return;
    load(sourceUrl, command, [this, command, options = *options, isSaved](const Bytes &source) {
        if (!source) {
            fail(command, imageNotFound);
            return;
        }
        const QVariant savePath = options.value(QStringLiteral("savePath"));
        const double quality = jpegQuality(options.value(QStringLiteral("width")).toLongLong(),
                                           options.value(QStringLiteral("height")).toLongLong());
        const std::optional<QByteArray> jpeg = encodeJpeg(*source, quality);
        // This check has to come before the write, which dereferences jpeg.
        if (isSaved && !jpeg) {
            fail(command, QStringLiteral("The image could not be decoded."));
            return;
        }
        if (isSaved) {
            // replace() returns the error text, so a value here means failure and nothing means
            // the file is in place.
            if (const std::optional<QString> error = AtomicFile::replace(savePath.toString(), *jpeg)) {
                fail(command, QStringLiteral("The image was not saved: %1").arg(*error));
                return;
            }
        }
        Log::print(QStringLiteral("图片路径:%@"), {savePath});
        succeed(command, savePath);
    });
}

void FilePlugin::readAsString(const PluginCommand &command) {
    const std::optional<QString> path = pathArgument(command);
    if (!path)
        return;
    inOrder([this, command, path = *path] {
        if (!foundAt(command, path))
            return;
        const QString text = readUtf8(path);
        // A folder or text that is not UTF-8 is still a success, with a null answer; an empty file
        // answers an empty text.
        succeed(command, text.isNull() ? QVariant() : QVariant(text));
    });
}

void FilePlugin::writeAsString(const PluginCommand &command) {
    const std::optional<QString> path = pathArgument(command);
    if (!path)
        return;
    const Argument<QString> text = command.text(1, QStringLiteral("text"));
    if (!text) {
        fail(command, text.error());
        return;
    }
    // The text is copied into the task because the argument is gone by the time the queue runs it.
    inOrder([this, command, path = *path, text = *text] {
        Log::print(QStringLiteral("文件内容:%@"), {text});
        if (existsAt(path))
            Log::print(QStringLiteral("文件存在:%@"), {path});
        else
            Log::print(QStringLiteral("文件不存在,自动创建:%@"), {path});
        if (const std::optional<QString> error = AtomicFile::replace(path, text.toUtf8())) {
            fail(command, QStringLiteral("The file was not written: %1").arg(*error));
            return;
        }
        succeed(command, QStringLiteral("ok"));
    });
}

void FilePlugin::removeFile(const PluginCommand &command) {
    const std::optional<QString> path = pathArgument(command);
    if (!path)
        return;
    // Looking first gives a path with nothing there a different error from a deletion that fails.
    inOrder([this, command, path = *path] {
        if (!foundAt(command, path))
            return;
        if (!removeAt(path)) {
            fail(command, QStringLiteral("The file could not be deleted."));
            return;
        }
        succeed(command, QStringLiteral("ok"));
    });
}
