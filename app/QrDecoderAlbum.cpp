/*
 * Serves one folder at a time as a list model of subfolders and pictures, and works out the column
 * layout for its rows. show() loads a folder and then makes the album visible; openRow either goes
 * down into a folder or hides the album and announces the chosen picture. Each change of folder
 * goes through openFolder, which replaces the entries inside a model reset and clears the
 * selection.
 */
#include "app/QrDecoderAlbum.h"

#include "platform/storage/FileNameOrder.h"

#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

QFont rowFont() {
    QFont font;
    font.setPixelSize(QrDecoderAlbum::textPixelSize);
    return font;
}

// A text of the pattern's shape with every digit the font's widest, so that any real text of it fits.
qreal widestWidth(const QFontMetricsF &metrics, QString pattern) {
    QChar widest = QLatin1Char('0');
    for (char digit = '0'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    pattern.replace(QLatin1Char('0'), widest);
    // Rounded up with one pixel to spare, so a fractional text width does not get cut off.
    return std::ceil(metrics.horizontalAdvance(pattern)) + 1;
}

const QString datePattern = QStringLiteral("yyyy-MM-dd HH:mm");

bool isPicture(const QFileInfo &entry) {
    return QrDecoderAlbum::pictureSuffixes.contains(entry.suffix().toLower());
}

QVariantMap columnMap(const QrDecoderAlbum::Column &column) {
    return {{QStringLiteral("x"), column.x}, {QStringLiteral("width"), column.width}};
}

} // namespace

QrDecoderAlbum::QrDecoderAlbum(QObject *parent) : QAbstractListModel(parent) {}

bool QrDecoderAlbum::canGoUp() const {
    // An empty folder_ means nothing has been opened yet; QDir would take it for the current
    // directory.
    return !folder_.isEmpty() && !QDir(folder_).isRoot();
}

void QrDecoderAlbum::select(int row) {
    // Any row outside the list counts as no selection: with three entries, row 3 becomes -1.
    if (row < 0 || row >= entries_.size())
        row = -1;
    if (row == selectedRow_)
        return;
    selectedRow_ = row;
    emit selectedRowChanged();
}

void QrDecoderAlbum::show(const QString &folder) {
    // The folder is loaded first, so listeners of shownChanged already find its entries.
    openFolder(folder);
    setShown(true);
}

void QrDecoderAlbum::openFolder(const QString &folder) {
    QDir dir(folder);
    QList<QFileInfo> entries;
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Readable, QDir::NoSort))
        if (entry.isDir() || isPicture(entry))
            entries << entry;
    const FileNameOrder order;
    std::sort(entries.begin(), entries.end(), [&order](const QFileInfo &a, const QFileInfo &b) {
        // Folders come before pictures; names decide only within the same kind.
        if (a.isDir() != b.isDir())
            return a.isDir();
        return order(a.fileName(), b.fileName());
    });
    // folder_ and entries_ change together between the two reset calls, so attached views drop
    // their old rows instead of reading the new list with stale indexes.
    beginResetModel();
    folder_ = dir.absolutePath();
    entries_ = entries;
    endResetModel();
    // The old row number would point at an unrelated entry of the new folder.
    select(-1);
    emit folderChanged();
}

void QrDecoderAlbum::goUp() {
    QDir dir(folder_);
    if (canGoUp() && dir.cdUp())
        openFolder(dir.absolutePath());
}

void QrDecoderAlbum::openRow(int row) {
    if (row < 0 || row >= entries_.size())
        return;
    // A copy, because a listener of shownChanged below may open another folder and replace
    // entries_ before the path is used.
    const QFileInfo entry = entries_.at(row);
    if (entry.isDir()) {
        openFolder(entry.absoluteFilePath());
        return;
    }
    setShown(false);
    emit pictureChosen(entry.absoluteFilePath());
}

void QrDecoderAlbum::close() {
    setShown(false);
}

void QrDecoderAlbum::setShown(bool shown) {
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
}

QrDecoderAlbum::Columns QrDecoderAlbum::columnsFor(qreal width) {
    const QFontMetricsF metrics(rowFont());
    qreal sizeWidth = 0;
    // Amounts below the next unit reach four digits before the point, as in "1023.9 KB", so the
    // column is sized for that shape with whichever unit is widest.
    for (const QString &unit :
         {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")})
        sizeWidth = std::max(sizeWidth, widestWidth(metrics, QStringLiteral("0000.0 ") + unit));
    const qreal dateWidth = widestWidth(metrics, QStringLiteral("0000-00-00 00:00"));
    Columns columns;
    // Icon and name are placed from the left edge, date and size from the right, and the name
    // takes what remains between them. With a margin of 10 and a date width of 110, for example, a
    // row 320 wide would start its date at 200.
    columns.icon = {margin, iconWidth};
    columns.name.x = columns.icon.right() + gap;
    columns.date = {width - margin - dateWidth, dateWidth};
    columns.size = {columns.date.x - gap - sizeWidth, sizeWidth};
    // A narrow screen gives up the sizes before the names.
    if (columns.size.x - gap - columns.name.x < minimumNameWidth)
        columns.size = {columns.date.x, 0};
    const qreal nameEnd = columns.size.width > 0 ? columns.size.x - gap : columns.date.x - gap;
    // On a very narrow row the remainder can be negative; it is held at zero.
    columns.name.width = std::max<qreal>(0, nameEnd - columns.name.x);
    return columns;
}

QVariantMap QrDecoderAlbum::rowLayout(qreal width) const {
    const Columns columns = columnsFor(width);
    return {
        {QStringLiteral("rowHeight"), rowHeight},          {QStringLiteral("textPixelSize"), textPixelSize},
        {QStringLiteral("icon"), columnMap(columns.icon)}, {QStringLiteral("name"), columnMap(columns.name)},
        {QStringLiteral("size"), columnMap(columns.size)}, {QStringLiteral("date"), columnMap(columns.date)}};
}

QString QrDecoderAlbum::sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    const QStringList units{QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")};
    double amount = bytes / 1024.0;
    qsizetype unit = 0;
    // 1536 bytes give "1.5 KB"; 1048576 bytes start as 1024 KB and pass once through the loop to
    // "1.0 MB". GB is the last unit, so larger amounts just grow: 2048 GB stays "2048.0 GB".
    while (amount >= 1024 && unit + 1 < units.size()) {
        amount /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(amount, 0, 'f', 1).arg(units.at(unit));
}

int QrDecoderAlbum::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant QrDecoderAlbum::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const QFileInfo &entry = entries_.at(index.row());
    switch (role) {
    case NameRole:
        return entry.fileName();
    case IsFolderRole:
        return entry.isDir();
    case SizeTextRole:
        // Folders show no size, only a date.
        return entry.isDir() ? QString() : sizeText(entry.size());
    case DateTextRole:
        return entry.lastModified().toString(datePattern);
    default:
        return {};
    }
}

QHash<int, QByteArray> QrDecoderAlbum::roleNames() const {
    // Views bind to these names, so renaming one here means changing the delegates that use it.
    return {{NameRole, "name"},
            {IsFolderRole, "isFolder"},
            {SizeTextRole, "sizeText"},
            {DateTextRole, "dateText"}};
}
