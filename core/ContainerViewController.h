#pragma once

#include "core/AccessList.h"
#include "core/ContainerConfiguration.h"
#include "platform/views/ViewController.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class CommandBridge;
class ContainerPlugin;
class WebView;

// A page's view controller as the web container gives it: it reads the container configuration,
// owns the page's web view, its bridge and its plugins (one per class), and loads the start page
// when its view loads.
class ContainerViewController : public ViewController {
    Q_OBJECT
public:
    using WebViewFactory = std::function<std::unique_ptr<WebView>()>;

    ~ContainerViewController() override;

    QString startPage() const { return startPage_; }
    void setStartPage(const QString &startPage) { startPage_ = startPage; }
    const QMap<QString, QString> &settings() const { return settings_; }
    bool showsSplashScreen() const { return showsSplashScreen_; }
    void setShowsSplashScreen(bool shows) { showsSplashScreen_ = shows; }

    // Made with the view; null before it loads.
    WebView *webView() const { return webView_.get(); }
    CommandBridge *bridge() const;

    // The page's plugin for a service, made and initialised on first use; null when the
    // configuration maps no class to it or no such class exists.
    ContainerPlugin *pluginForService(const QString &service);
    ContainerPlugin *pluginOfClass(const QString &className);

    // Loads a location in the page, with the access list applied; a refused one shows a page that
    // names it and the configuration element that allows it.
    void loadUrl(const QUrl &url);
    // The location of a start page text: absolute when it holds "://", else a path of www/ that may
    // carry a query and a fragment ("index.html#/a"); a file location inside www/ and a path become
    // locations of the application's origin. Nothing when that origin has nothing to answer it with.
    static std::optional<QUrl> resolveStartPage(const QString &startPage);
    // Whether the start page was not found or its first load failed (a remote 404 among them).
    bool startPageMissing() const { return startPageState_ == StartPageState::Missing; }

    // Deletes every entry of the home's tmp/ folder; done when the application terminates.
    static void cleanTemporaryDirectory();

    // Tests give pages a fake web view.
    static void setWebViewFactory(WebViewFactory factory);

protected:
    ContainerViewController();
    QQuickItem *createView() override;

private:
    void createWebView(QQuickItem *root);
    void loadStartPage();
    void startPageLoadFinished(bool ok);
    bool decideNavigation(const QUrl &url);
    void showRefusedLocation(const QUrl &url);
    void pageLoadStarted();
    void rendererEnded(int status, int exitCode);

    QString startPage_;
    QMap<QString, QString> settings_;
    AccessList accessList_;
    bool showsSplashScreen_ = true;
    enum class StartPageState { NotLoaded, Loading, Loaded, Missing };
    StartPageState startPageState_ = StartPageState::NotLoaded;
    std::unique_ptr<WebView> webView_;
    QPointer<CommandBridge> bridge_;
    QHash<QString, std::shared_ptr<ContainerPlugin>> plugins_;
};
