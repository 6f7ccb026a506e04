#pragma once

#include "core/LumoPlugin.h"

struct Notification;

// Receivers of named broadcasts for one page: every notification of a registered name, posted
// anywhere in the process, calls the page's nativeCallback(name, data), once per registration.
class NativeBroadCast : public LumoPlugin {
    Q_OBJECT
public:
    ~NativeBroadCast() override;

    // 0: broadcast name; answers nothing.
    void registerReceiver(const PluginCommand &command);
    // 0: broadcast name; removes every registration of this page for it; answers nothing.
    void removeReceiver(const PluginCommand &command);
    // Removes every registration of this page; answers nothing.
    void cleanReceiver(const PluginCommand &command);

    // Runs on the posting thread; the page's call is queued to the main thread.
    void onReceiveNotification(const Notification &notification);

    // The call of the page function for a broadcast: both texts as single-quoted script strings,
    // the data as compact JSON or (null).
    static QString callbackScript(const Notification &notification);
};
