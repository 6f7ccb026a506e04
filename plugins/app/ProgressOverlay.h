#pragma once

#include "plugins/app/ProgressOverlayLayout.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>

// A progress overlay over a view: a transparent cover holding a rounded dark box with an optional
// spinner, a one-line label and wrapped details. It fades in and out; while shown it either catches
// every tap, wheel and touch on the view below (blocking) or lets them through. The layout comes from
// ProgressOverlayLayout; the QML only places what it is given.
class ProgressOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr int fadeMs = 300;
    static constexpr qreal spinnerSide = 37;
    static constexpr int labelFontSize = 16;
    static constexpr int detailsFontSize = 12;
    static constexpr qreal standardMargin = 20;

    // Made over the view, sized as it; it goes with the view. Null when the component cannot be made.
    static ProgressOverlay *create(QQuickItem *view);

    QQuickItem *item() const { return item_; }

    void setLabel(const QString &text);
    void setDetails(const QString &text);
    void setSpinnerShown(bool shown);
    void setMargin(qreal margin);
    void setYOffset(qreal offset);
    void setSquare(bool square);
    void setBlocking(bool blocking);
    // Whether the overlay deletes itself once it has faded out.
    void setRemovedWhenHidden(bool removed) { removedWhenHidden_ = removed; }

    // Puts the overlay on top of the view's other children again.
    void bringToFront();
    void show();
    void hide();
    void hideAfter(int delayMs);

    bool isShown() const;
    bool isBlocking() const { return blocking_; }
    ProgressOverlayLayout::Result layout() const { return layout_; }

signals:
    void hidden();

private slots:
    void fadedIn();
    void fadedOut();

private:
    explicit ProgressOverlay(QQuickItem *item);
    void relayout();

    QPointer<QQuickItem> item_;
    QString label_;
    QString details_;
    bool spinnerShown_ = false;
    qreal margin_ = standardMargin;
    qreal yOffset_ = 0;
    bool square_ = false;
    bool blocking_ = true;
    bool removedWhenHidden_ = false;
    QTimer hideTimer_;
    ProgressOverlayLayout::Result layout_;
};
