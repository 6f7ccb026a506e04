#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QQuickItem;
class NavigationController;
class ViewController;

using ViewControllerPtr = std::shared_ptr<ViewController>;

// The title and the two bar buttons a view controller shows when a navigation bar is visible.
struct NavigationItem {
    QString title;
    QString leftButtonTitle;
    QString rightButtonTitle;
    std::function<void()> leftAction;
    std::function<void()> rightAction;
};

// One screen: owns a Qt Quick item, made when first asked for, and can present another screen
// modally (it slides up over everything).
class ViewController : public QObject {
    Q_OBJECT
public:
    // How a presented screen is laid out: over the whole screen, or as a form sheet (the whole
    // screen on a phone, a centred sheet on a tablet).
    enum class ModalPresentationStyle { FullScreen, FormSheet };
    static constexpr QSizeF formSheetSize{540, 620};

    // Controllers are shared: the owner and a navigation stack both hold them, and the object is
    // deleted through the event loop so that it may safely end inside one of its own handlers.
    template <typename T, typename... Args> static std::shared_ptr<T> create(Args &&...args) {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...),
                                  [](T *object) { object->deleteLater(); });
    }

    ~ViewController() override;

    QQuickItem *view();
    bool isViewLoaded() const { return view_ != nullptr; }

    NavigationItem &navigationItem() { return navigationItem_; }
    NavigationController *navigationController() const;
    void setNavigationController(NavigationController *controller);

    ViewController *presentedViewController() const { return presented_.get(); }
    ViewController *presentingViewController() const { return presenting_; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    void presentViewController(ViewControllerPtr controller, bool animated, std::function<void()> done = {});
    // Closes what this controller presents; or, when it presents nothing, closes this controller
    // when it was presented; otherwise does nothing.
    void dismissViewController(bool animated, std::function<void()> done = {});

signals:
    // The view has been made, once.
    void viewLoaded();

protected:
    ViewController() = default;
    virtual QQuickItem *createView();
    virtual void viewDidLoad() {}
    // A presented screen is told when its presentation starts and when its dismissal has ended.
    virtual void viewWillAppear() {}
    virtual void viewDidDisappear() {}

private:
    void finishDismiss(std::function<void()> done);

    QQuickItem *view_ = nullptr;
    NavigationItem navigationItem_;
    QPointer<QObject> navigationController_;
    ViewControllerPtr presented_;
    QPointer<ViewController> presenting_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
};
