#include "plugins/storage/FilePlugin.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "plugins/storage/UrlContent.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStringDecoder>

LUMO_REGISTER_PLUGIN(FilePlugin)

namespace {

const QString imageNotFound = QStringLiteral("Can not find the image.");
const QString fileNotFound = QStringLiteral("Can not find the file.");

QString relativePathError(const QString &path) {
    return QStringLiteral("The path must be absolute: %1").arg(path);
}

// Broken symbolic links count as something at the path: they can be removed and replaced.
bool existsAt(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The size of the image as displayed upright; empty when the bytes are no image.
QSize uprightSize(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (!size.isValid())
        return reader.read().size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

QString imageInfo(const QByteArray &bytes) {
    const QSize size = uprightSize(bytes);
    const QVariantMap info{{QStringLiteral("size"), QString::number(quint64(bytes.size()))},
                           {QStringLiteral("width"), QString::number(size.isValid() ? size.width() : 0)},
                           {QStringLiteral("height"), QString::number(size.isValid() ? size.height() : 0)}};
    return *JsonText::write(info);
}

// Quality from 0 to 1: a fixed strong compression unless both sides are given, then their ratio.
double jpegQuality(qint64 width, qint64 height) {
    if (width == 0 || height == 0)
        return 0.1875;
    const double a = double(qAbs(width));
    const double b = double(qAbs(height));
    return qMin(a, b) / qMax(a, b);
}

std::optional<QByteArray> encodeJpeg(const QByteArray &source, double quality) {
    QBuffer input;
    input.setData(source);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return QString();
    return text.isNull() ? QStringLiteral("") : text;
}

bool removeAt(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

void FilePlugin::fail(const QString &callbackId, const QString &text) {
    sendResult(PluginResult::withStatus(PluginResult::ERROR, text), callbackId);
}

bool FilePlugin::failsRelativePath(const QString &callbackId, const QString &path) {
    if (!QDir::isRelativePath(path))
        return false;
    fail(callbackId, relativePathError(path));
    return true;
}

void FilePlugin::getImageInfo(const PluginCommand &command) {
    const QUrl url = UrlContent::parse(command.textArgument(0).value_or(QString()));
    if (url.isLocalFile() && failsRelativePath(command.callbackId, url.toLocalFile()))
        return;
    const QString callbackId = command.callbackId;
    const auto answer = [this, url, callbackId] {
        const std::optional<QByteArray> bytes = UrlContent::load(url);
        if (!bytes)
            fail(callbackId, imageNotFound);
        else
            sendResult(PluginResult::withStatus(PluginResult::OK, imageInfo(*bytes)), callbackId);
    };
    // A download must not hold up the pages; a local file answers in turn.
    if (url.isValid() && !url.isLocalFile())
        runBackground(answer);
    else
        answer();
}

void FilePlugin::imageCompress(const PluginCommand &command) {
    const std::optional<QVariantMap> options = command.mapArgument(0);
    if (!options) {
        fail(command.callbackId, QStringLiteral("The options must be an object."));
        return;
    }
    const QUrl sourceUrl = UrlContent::parse(options->value(QStringLiteral("source")).toString());
    const QString savePath = options->value(QStringLiteral("savePath")).toString();
    const bool isSaved = options->value(QStringLiteral("isSaved")).toBool();
    if ((sourceUrl.isLocalFile() && failsRelativePath(command.callbackId, sourceUrl.toLocalFile())) ||
        (isSaved && failsRelativePath(command.callbackId, savePath)))
        return;
    const QString callbackId = command.callbackId;
    runBackground([this, options = *options, sourceUrl, isSaved, callbackId] {
        const std::optional<QByteArray> source = UrlContent::load(sourceUrl);
        if (!source) {
            fail(callbackId, imageNotFound);
            return;
        }
        const QVariant savePath = options.value(QStringLiteral("savePath"));
        const double quality = jpegQuality(options.value(QStringLiteral("width")).toLongLong(),
                                           options.value(QStringLiteral("height")).toLongLong());
        const std::optional<QByteArray> jpeg = encodeJpeg(*source, quality);
        if (isSaved && !jpeg) {
            fail(callbackId, QStringLiteral("The image could not be decoded."));
            return;
        }
        if (isSaved) {
            if (const std::optional<QString> error = AtomicFile::replace(savePath.toString(), *jpeg)) {
                fail(callbackId, QStringLiteral("The image was not saved: %1").arg(*error));
                return;
            }
        }
        Log::print(QStringLiteral("图片路径:%@"), {savePath});
        sendResult(PluginResult::withStatus(PluginResult::OK, savePath), callbackId);
    });
}

void FilePlugin::readAsString(const PluginCommand &command) {
    const std::optional<QString> path = command.textArgument(0);
    if (!path) {
        fail(command.callbackId, QStringLiteral("The path must be a text."));
        return;
    }
    if (failsRelativePath(command.callbackId, *path))
        return;
    const QString callbackId = command.callbackId;
    runBackground([this, path = *path, callbackId] {
        if (!existsAt(path)) {
            Log::print(QStringLiteral("文件不存在:%@"), {path});
            fail(callbackId, fileNotFound);
            return;
        }
        Log::print(QStringLiteral("文件存在:%@"), {path});
        const QString text = readUtf8(path);
        sendResult(PluginResult::withStatus(PluginResult::OK, text.isNull() ? QVariant() : QVariant(text)),
                   callbackId);
    });
}

void FilePlugin::writeAsString(const PluginCommand &command) {
    const std::optional<QString> path = command.textArgument(0);
    const std::optional<QString> text = command.textArgument(1);
    if (!path || !text) {
        fail(command.callbackId, QStringLiteral("The path and the text must be texts."));
        return;
    }
    if (failsRelativePath(command.callbackId, *path))
        return;
    const QString callbackId = command.callbackId;
    runBackground([this, path = *path, text = *text, callbackId] {
        Log::print(QStringLiteral("文件内容:%@"), {text});
        if (existsAt(path))
            Log::print(QStringLiteral("文件存在:%@"), {path});
        else
            Log::print(QStringLiteral("文件不存在,自动创建:%@"), {path});
        if (const std::optional<QString> error = AtomicFile::replace(path, text.toUtf8())) {
            fail(callbackId, QStringLiteral("The file was not written: %1").arg(*error));
            return;
        }
        sendResult(PluginResult::withStatus(PluginResult::OK, QStringLiteral("ok")), callbackId);
    });
}

void FilePlugin::removeFile(const PluginCommand &command) {
    const std::optional<QString> path = command.textArgument(0);
    if (!path) {
        fail(command.callbackId, QStringLiteral("The path must be a text."));
        return;
    }
    if (failsRelativePath(command.callbackId, *path))
        return;
    if (!existsAt(*path)) {
        Log::print(QStringLiteral("文件不存在:%@"), {*path});
        fail(command.callbackId, fileNotFound);
        return;
    }
    Log::print(QStringLiteral("文件存在:%@"), {*path});
    if (!removeAt(*path)) {
        fail(command.callbackId, QStringLiteral("The file could not be deleted."));
        return;
    }
    sendResult(PluginResult::withStatus(PluginResult::OK, QStringLiteral("ok")), command.callbackId);
}
