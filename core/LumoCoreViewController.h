#pragma once

#include "core/PageInfo.h"
#include "platform/views/NavigationController.h"

#include <QList>
#include <QMap>
#include <QVariantMap>

#include <optional>

class LumoViewController;
struct Notification;

// The page controller: the stack of pages (one record per page, the last is the current page) and
// the global variable store shared by all pages.
class LumoCoreViewController : public NavigationController {
    Q_OBJECT
public:
    static inline const QString accessTokenKey = QStringLiteral("SSO_ACCESSTOKEN");
    static inline const QString accessTokenNotification =
        QStringLiteral("kNotificationQuentaLinkAccessTokenUpdate");

    template <typename T = LumoCoreViewController>
    static std::shared_ptr<T> initWithPageObj(PageInfoPtr first, const std::optional<QString> &initData) {
        auto controller = ViewController::create<T>();
        controller->setUp(std::move(first), initData);
        watchAccessToken(controller);
        return controller;
    }
    ~LumoCoreViewController() override;

    const QList<PageInfoPtr> &pageStack() const { return pageStack_; }
    QVariantMap &globalVariable() { return globalVariable_; }
    QString defaultLoadUrl() const { return defaultLoadUrl_; }
    void setDefaultLoadUrl(const QString &url) { defaultLoadUrl_ = url; }
    // The current page's settings.
    QMap<QString, QString> settings() const;

    void addPage(const PageInfoPtr &page);
    // Pages always slide in and out.
    void push(const PageInfoPtr &page);
    // Leaves the current page; the callback script runs in the page below before the slide.
    // On the only page the callback is not run and the page controller itself is left.
    void pop(const std::optional<QString> &callback);

    PageInfoPtr getCurrentPage() const;
    LumoViewController *getCurrentVC() const;
    std::optional<QVariant> getCurrentParams() const;
    PageInfoPtr getPreviousPage() const;
    PageInfoPtr getFirstPage() const;
    void refreshViewController();

    void updateAccessToken(const QString &token);

signals:
    // A page was added to or taken from the stack.
    void pageStackChanged();

protected:
    LumoCoreViewController() = default;
    friend class ViewController;

private:
    void setUp(PageInfoPtr first, const std::optional<QString> &initData);
    // The notification may be posted from any thread, also while the controller ends on the main
    // thread: the observer holds it weakly.
    static void watchAccessToken(const std::shared_ptr<LumoCoreViewController> &controller);
    void receiveAccessToken(const Notification &notification);

    QList<PageInfoPtr> pageStack_;
    QVariantMap globalVariable_;
    QString defaultLoadUrl_;
};
