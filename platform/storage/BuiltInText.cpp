/*
 * Reads a whole file as UTF-8, giving a null string when opening fails.
 */
#include "platform/storage/BuiltInText.h"

#include <QFile>

QString BuiltInText::read(const QString &resourcePath) {
    QFile file(resourcePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
