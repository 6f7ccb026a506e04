#pragma once

#include "platform/views/OverlayLayer.h"

#include <QStringList>

#include <functional>

class QQuickItem;

// A single wheel of texts in a white panel at the bottom of the window, over a dimmed layer.
// "确定" closes it and then reports the row shown; "取消" and a tap on the dimmed layer close it
// without a word. The panel is gone once it has slid away.
class StringWheelView : public OverlayLayer {
    Q_OBJECT
public:
    using Selected = std::function<void(const QString &text)>;

    static constexpr int slideInMs = 300;
    static constexpr int slideOutMs = 200;

    // Opens on the first row equal to the selected text, or on the first row. Shows nothing
    // (null) for an empty list of rows.
    static StringWheelView *show(QQuickItem *window, const QString &title, const QStringList &rows,
                                 const QString &selectedText, Selected selected);

public slots:
    void dismiss();

private slots:
    void doneTapped(int row);

private:
    StringWheelView(QStringList rows, Selected selected);

    QStringList rows_;
    Selected selected_;
};
