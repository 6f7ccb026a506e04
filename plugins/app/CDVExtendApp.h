#pragma once

#include "core/LumoPlugin.h"
#include "plugins/app/ProgressOverlay.h"

#include <QPointer>

// Services of the application as a whole for one page: hint and progress overlays over this page's
// view, handing locations to other applications, the application's identity, screen size and
// directories, the variables all pages share (the page controller's global variable store), the
// document preview, and leaving the container. The hint overlays remove themselves; the progress
// overlay is made once and reused until the page goes. Objects are answered as compact JSON text.
class CDVExtendApp : public LumoPlugin {
    Q_OBJECT
public:
    // text
    void hint(const PluginCommand &command);
    // label, details, blocking (optional, true when left out)
    void progressStart(const PluginCommand &command);
    void progressStop(const PluginCommand &command);
    // location
    void isExistApp(const PluginCommand &command);
    // location; never answers
    void runApp(const PluginCommand &command);
    void getInfo(const PluginCommand &command);
    void getSize(const PluginCommand &command);
    // key, value of any kind
    void setVariable(const PluginCommand &command);
    // key
    void getVariable(const PluginCommand &command);
    // file path
    void openFile(const PluginCommand &command);
    void getAppDirectoryEntry(const PluginCommand &command);
    void exit(const PluginCommand &command);
    // Does nothing and never answers.
    void getSimInfo(const PluginCommand &command);

private:
    QQuickItem *pageView() const;

    QPointer<ProgressOverlay> progress_;
};
