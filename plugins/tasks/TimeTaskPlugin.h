#pragma once

#include "core/LumoPlugin.h"

// Named repeating tasks that run a script in the current page: a fixed number of runs at a period
// in whole seconds, then the task ends by itself. Tasks live in the page controller's global
// variable store under their ids, so any page can stop one, and any value stored under a name
// makes that name taken. Both actions answer OK with {"id", "status" ("success" or "fail"),
// "desc"} as JSON text; the page reads "status".
class TimeTaskPlugin : public LumoPlugin {
    Q_OBJECT
public:
    static inline const QString existsText = QStringLiteral("已经存在该任务");
    static inline const QString missingText = QStringLiteral("指定的任务不存在");

    // 0: {"id" (text), "maxCount", "taskAction" (script), "loopTime" (ms), "isImmediate"}.
    void taskStart(const PluginCommand &command);
    // 0: the task id.
    void taskStop(const PluginCommand &command);

private:
    void answer(const PluginCommand &command, const QVariant &id, const QString &desc);
};
