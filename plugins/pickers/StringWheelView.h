#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QQuickItem;

// A single wheel of texts in a white panel at the bottom of the window, over a dimmed layer.
// "确定" closes it and then reports the row shown; "取消" and a tap on the dimmed layer close it
// without a word. The panel owns itself: it is deleted once it has slid away.
class StringWheelView : public QObject {
    Q_OBJECT
public:
    using Selected = std::function<void(const QString &text)>;

    static constexpr int slideInMs = 300;
    static constexpr int slideOutMs = 200;

    // Opens on the first row equal to the selected text, or on the first row. Shows nothing
    // (null) for an empty list of rows.
    static StringWheelView *show(QQuickItem *window, const QString &title, const QStringList &rows,
                                 const QString &selectedText, Selected selected);

    bool isOpen() const { return open_; }
    QQuickItem *item() const { return item_; }

public slots:
    void close();

private slots:
    void doneTapped(int row);

private:
    StringWheelView(QQuickItem *item, QStringList rows, Selected selected);

    QPointer<QQuickItem> item_;
    QStringList rows_;
    Selected selected_;
    bool open_ = true;
};
