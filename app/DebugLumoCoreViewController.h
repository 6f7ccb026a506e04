#pragma once

#include "app/DragView.h"
#include "core/LumoCoreViewController.h"

#include <QPointF>
#include <QPointer>
#include <QString>

// The debugging edition's page controller: a page controller with a draggable debug button over
// every page. The button's menu loads the sample start page, refreshes the current page, or scans
// a QR code whose http location is loaded into the current page. Without a Debug.png of the
// application the button shows an image of our own. The button starts where it was last dropped
// for this application (kept in its home), else at the system's place.
class DebugLumoCoreViewController : public LumoCoreViewController {
    Q_OBJECT
public:
    static inline const QString debugImageName = QStringLiteral("Debug.png");

    bool isDebug() const { return isDebug_; }
    // Takes effect only before the view loads.
    void setDebug(bool debug) { isDebug_ = debug; }

    DragView *debugView() const { return debugView_; }
    void setDebugView(DragView *view);

    // Opens the debug menu at the tap location, in this controller's view.
    void handleDebugTap(const QPointF &location);
    // Opens the debug menu as a tap on the middle of the debug button would.
    void openDebugMenu();
    // Loads a location into the current page: the text itself when it holds "http", otherwise
    // www/index.html. The page's record is left as it is.
    void reloadURL(const QString &text);
    // Opens the QR scanner over the pages.
    void scanCode();
    // A page's wish through CDVRotation: 1 portrait, 3 landscape; the simulated screen turns.
    Q_INVOKABLE void setRotation(int orientation);

protected:
    DebugLumoCoreViewController() = default;
    friend class ViewController;
    void viewDidLoad() override;

private:
    void debugMenuRowChosen(int index);
    void restoreDebugButtonPlace();
    void saveDebugButtonPlace(const QPointF &position);
    static QString debugButtonPlaceFile();

    bool isDebug_ = false;
    QPointer<DragView> debugView_;
};
