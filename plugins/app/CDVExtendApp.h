#pragma once

#include "core/LumoPlugin.h"
#include "plugins/app/ProgressOverlay.h"

#include <QPointer>

class ViewController;

// Services of the application as a whole for one page: hint and progress overlays over this page's
// view, handing locations to other applications, the application's identity, screen size and
// directories, the variables all pages share (the page controller's global variable store), the
// document preview, and leaving the container. The hint overlays remove themselves; the progress
// overlay is made once and reused until the page goes.
class CDVExtendApp : public LumoPlugin {
    Q_OBJECT
public:
    // text
    Q_INVOKABLE void hint(const PluginCommand &command);
    // label, details, blocking (optional, true when left out)
    Q_INVOKABLE void progressStart(const PluginCommand &command);
    Q_INVOKABLE void progressStop(const PluginCommand &command);
    // location
    Q_INVOKABLE void isExistApp(const PluginCommand &command);
    // location; never answers
    Q_INVOKABLE void runApp(const PluginCommand &command);
    Q_INVOKABLE void getInfo(const PluginCommand &command);
    Q_INVOKABLE void getSize(const PluginCommand &command);
    // key, value of any kind
    Q_INVOKABLE void setVariable(const PluginCommand &command);
    // key
    Q_INVOKABLE void getVariable(const PluginCommand &command);
    // file path
    Q_INVOKABLE void openFile(const PluginCommand &command);
    Q_INVOKABLE void getAppDirectoryEntry(const PluginCommand &command);
    Q_INVOKABLE void exit(const PluginCommand &command);
    // Does nothing and never answers.
    Q_INVOKABLE void getSimInfo(const PluginCommand &command);

private:
    QQuickItem *pageView() const;
    // Modal screens of a page are presented by its page controller, when it has one.
    ViewController *presenter() const;
    // Objects are answered as compact JSON text.
    void answerJsonText(const PluginCommand &command, const QVariantMap &object);
    void fail(const PluginCommand &command, const QString &text);

    QPointer<ProgressOverlay> mbhint_;
    QPointer<ProgressOverlay> mbprogress_;
};
