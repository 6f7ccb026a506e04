/*
 * Keeps the records of open pages in step with the native navigation and holds the access token in
 * the shared store. setUp places the first record before the token watch starts, so a posted token
 * meets a controller that already has its page. Later pages enter through addPage, which links
 * them back to this controller, and leave through pop. A token comes from the start data or from a
 * notification, and both ways end in updateAccessToken.
 */
#include "core/LumoCoreViewController.h"

#include "core/JsonText.h"
#include "core/LumoViewController.h"
#include "core/NotificationCenter.h"
#include "core/WebView.h"

#include <QPointer>
#include <QThread>

LumoCoreViewController::~LumoCoreViewController() {
    // post copies its observers before calling them, so one may still run after this removal; the
    // weak pointer taken in watchAccessToken then no longer locks.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void LumoCoreViewController::setUp(PageInfoPtr first, const std::optional<QString> &initData) {
    if (first->vc)
        first->vc->setLumoCore(this);
    pageStack_ = {first};
    if (initData) {
        // Text that yields no value becomes an empty map here, so the store stays as it was. With
        // {"sso":{"accessToken":"abc"}} the store gets abc under accessTokenKey.
        const QVariant sso =
            JsonText::read(*initData).value_or(QVariant()).toMap().value(QStringLiteral("sso"));
        const QVariantMap ssoMap = sso.toMap();
        if (sso.metaType().id() == QMetaType::QVariantMap && ssoMap.contains(QStringLiteral("accessToken")))
            updateAccessToken(ssoMap.value(QStringLiteral("accessToken")).toString());
    }
}

QMap<QString, QString> LumoCoreViewController::settings() const {
    LumoViewController *current = getCurrentVC();
    return current ? current->settings() : QMap<QString, QString>();
}

void LumoCoreViewController::addPage(const PageInfoPtr &page) {
    pageStack_.append(page);
    if (page->vc)
        page->vc->setLumoCore(this);
    emit pageStackChanged();
}

void LumoCoreViewController::push(const PageInfoPtr &page) {
    addPage(page);
    if (page->vc)
        pushViewController(page->vc, true);
}

void LumoCoreViewController::pop(const std::optional<QString> &callback) {
    if (pageStack_.size() > 1) {
        // Taken before removeLast, while the page below is still second from the end: with pages A
        // and B, previous is A and B is dropped.
        const PageInfoPtr previous = getPreviousPage();
        pageStack_.removeLast();
        emit pageStackChanged();
        // The record is already gone, so the script runs with the page below as the current page.
        if (callback && previous->vc && previous->vc->webView())
            previous->vc->webView()->evaluateScript(*callback);
        popViewController(true);
        return;
    }
    // The only page keeps its record; the controller itself is popped from the navigation around
    // it, or dismissed when there is none.
    if (NavigationController *enclosing = navigationController())
        enclosing->popViewController(true);
    else
        dismissViewController(true);
}

PageInfoPtr LumoCoreViewController::getCurrentPage() const {
    return pageStack_.isEmpty() ? nullptr : pageStack_.last();
}

LumoViewController *LumoCoreViewController::getCurrentVC() const {
    const PageInfoPtr page = getCurrentPage();
    return page ? page->vc.get() : nullptr;
}

std::optional<QVariant> LumoCoreViewController::getCurrentParams() const {
    const PageInfoPtr page = getCurrentPage();
    return page ? page->params : std::nullopt;
}

PageInfoPtr LumoCoreViewController::getPreviousPage() const {
    return pageStack_.size() < 2 ? nullptr : pageStack_.at(pageStack_.size() - 2);
}

PageInfoPtr LumoCoreViewController::getFirstPage() const {
    return pageStack_.isEmpty() ? nullptr : pageStack_.first();
}

void LumoCoreViewController::refreshViewController() {
    LumoViewController *current = getCurrentVC();
    if (current && current->webView())
        current->webView()->reload();
}

void LumoCoreViewController::updateAccessToken(const QString &token) {
    globalVariable_.insert(accessTokenKey, token);
}

void LumoCoreViewController::watchAccessToken(const std::shared_ptr<LumoCoreViewController> &controller) {
    const std::weak_ptr<LumoCoreViewController> receiver = controller;
    // The owner is the same address the destructor passes to removeObserver. A shared pointer in
    // the observer would keep the controller alive, and the destructor that removes the
    // registration would not run.
    NotificationCenter::defaultCenter().addObserver(controller.get(), accessTokenNotification,
                                                    [receiver](const Notification &notification) {
                                                        if (const auto self = receiver.lock())
                                                            self->receiveAccessToken(notification);
                                                    });
}

void LumoCoreViewController::receiveAccessToken(const Notification &notification) {
    // A token without text cannot be stored; it is ignored.
    if (notification.object.metaType().id() != QMetaType::QString)
        return;
    const QString token = notification.object.toString();
    // On the controller's own thread the token is stored at once, so it is readable when post
    // returns.
    if (QThread::currentThread() == thread()) {
        updateAccessToken(token);
        return;
    }
    // The store belongs to the main thread; a token posted elsewhere is handed over there.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<LumoCoreViewController>(this), token] {
            if (self)
                self->updateAccessToken(token);
        },
        Qt::QueuedConnection);
}
