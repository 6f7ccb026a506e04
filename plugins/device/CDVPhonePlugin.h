#pragma once

#include "core/LumoPlugin.h"

// Phone calls and text messages. `sms` opens the message composer over the plugin's page, or, on a
// device that cannot send text messages, an alert; `dial` hands a "tel://" location to the
// desktop's handler of the tel scheme. Keeps no state and never answers; arguments of the wrong
// kind are logged and change nothing.
class CDVPhonePlugin : public LumoPlugin {
    Q_OBJECT
public:
    // recipients (one text, numbers separated by ","; optional), message text (optional)
    void sms(const PluginCommand &command);
    // phone number text
    void dial(const PluginCommand &command);

private:
    // Reads an optional text argument (nothing when missing or null); false, logged, when the
    // argument is of another kind.
    static bool readText(const PluginCommand &command, qsizetype index, const QString &what,
                         std::optional<QString> *text);
    void showComposer(const std::optional<QString> &recipients, const std::optional<QString> &text);
};
