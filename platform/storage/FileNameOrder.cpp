/*
 * Sets up a collator for file names, swapping the C locale for English before the collator is
 * built from it.
 */
#include "platform/storage/FileNameOrder.h"

#include <QLocale>

namespace {

QLocale collationLocale() {
    const QLocale system;
    return system.language() == QLocale::C ? QLocale(QLocale::English) : system;
}

} // namespace

FileNameOrder::FileNameOrder() : collator_(collationLocale()) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}
