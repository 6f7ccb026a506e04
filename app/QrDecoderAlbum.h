#pragma once

#include <QAbstractListModel>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The QR decoder screen's album: the sub-folders and pictures of one folder, folders first, as
// rows of name, size and date. A row is selected by a click; opening a folder's row moves into it,
// opening a picture's row chooses the picture and closes the album. The column places for a width
// come from here, measured with the font the rows are drawn in, so that no column runs into another.
class QrDecoderAlbum : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(int selectedRow READ selectedRow WRITE select NOTIFY selectedRowChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, IsFolderRole, SizeTextRole, DateTextRole };

    struct Column {
        qreal x = 0;
        qreal width = 0;
        qreal right() const { return x + width; }
    };
    struct Columns {
        Column icon, name, size, date;
    };

    static constexpr int textPixelSize = 13;
    static constexpr int rowHeight = 44;
    static constexpr qreal margin = 12;
    static constexpr qreal gap = 10;
    static constexpr qreal iconWidth = 18;
    // Narrower than this, the size column is left out.
    static constexpr qreal minimumNameWidth = 90;
    static inline const QStringList pictureSuffixes{QStringLiteral("png"),  QStringLiteral("jpg"),
                                                    QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                                    QStringLiteral("gif"),  QStringLiteral("webp")};

    explicit QrDecoderAlbum(QObject *parent = nullptr);

    QString folder() const { return folder_; }
    bool canGoUp() const;
    bool isShown() const { return shown_; }
    int selectedRow() const { return selectedRow_; }
    void select(int row);

    // Shows the album on the folder.
    void show(const QString &folder);
    // Moves into another folder, shown or not.
    void openFolder(const QString &folder);
    Q_INVOKABLE void goUp();
    // A folder's row moves into it; a picture's row chooses the picture.
    Q_INVOKABLE void openRow(int row);
    Q_INVOKABLE void openSelected() { openRow(selectedRow_); }
    // Closes the album without a choice.
    Q_INVOKABLE void close();

    static Columns columnsFor(qreal width);
    // How QML draws a row at that width: rowHeight, textPixelSize, and columnsFor() as icon, name,
    // size and date, each with x and width.
    Q_INVOKABLE QVariantMap rowLayout(qreal width) const;
    static QString sizeText(qint64 bytes);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void pictureChosen(const QString &path);
    void folderChanged();
    void shownChanged();
    void selectedRowChanged();

private:
    void setShown(bool shown);

    QString folder_;
    QList<QFileInfo> entries_;
    int selectedRow_ = -1;
    bool shown_ = false;
};
