#pragma once

#include "app/recorder/LocatorFinder.h"
#include "app/recorder/Recorder.h"
#include "app/screens/ScreenReader.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QTimer>

class AppDelegate;
class LumoCoreViewController;
class LumoViewController;
class WebView;

// Records what a person does in the window into a test file: taps on native elements, wheels where
// they settle, typing into native fields, Alt+Left, turns of the screen, and (through the page
// script) clicks, typing and choices in pages; pages shown by a push or a pop. Input that the
// automation endpoint gives goes through the window and is recorded the same way. Ctrl+Shift+C adds
// a check of the text of the element under the pointer. A mark on the window's frame says "REC".
class WindowRecorder : public QObject {
    Q_OBJECT
public:
    // How long a page shown stays unrecorded, so that the click in the page that pushed it (its
    // report comes over another channel) is recorded first; a step taken in the window, or input
    // reported from the page shown, records it at once.
    static constexpr int pageShownDelayMs = 150;

    WindowRecorder(AppDelegate *delegate, Recorder *recorder);
    ~WindowRecorder() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressed(const QPointF &scenePoint);
    void released(const QPointF &scenePoint);
    void keyPressed(const QKeyEvent *key);
    void watchWheel(QQuickItem *wheel);
    void wheelSettled(QQuickItem *wheel);
    void typedIntoField(QPointer<QQuickItem> field);
    QString typedText(const QQuickItem *field) const;
    void add(const RecordedStep &step);
    void recordShownPage();
    void pageReported(const QString &message);
    void pageStackChanged();
    void watchTopView(LumoViewController *page);
    void pageShown(const QUrl &url);
    void addCheck();
    QPointF screenPoint(const QPointF &scenePoint) const;
    QString pagePath(const QString &url) const;

    QPointer<AppDelegate> delegate_;
    Recorder *recorder_;
    ScreenReader reader_;
    LocatorFinder finder_;
    QPointer<LumoCoreViewController> controller_;
    QPointer<QObject> topPage_;
    QPointer<WebView> topView_;
    QString shownPage_;
    QTimer shownPageTimer_;
    QMetaObject::Connection topViewLoads_;
    QSet<QQuickItem *> watchedWheels_;
    QList<ScreenElement> screenAtPress_;
    std::optional<ScreenElement> pressedElement_;
    QPointF pressPoint_;
    QPointF pointer_;
    QPointer<QQuickItem> typingField_;
    QString textBeforeTyping_;
    int pageClaim_ = -1;
};
