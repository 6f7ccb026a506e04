#include "plugins/tasks/TimeTaskPlugin.h"

#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "plugins/tasks/TimeTask.h"

namespace {

const bool registered = PluginRegistry::add<TimeTaskPlugin>(
    QStringLiteral("TimeTask"),
    {{"taskStart", &TimeTaskPlugin::taskStart}, {"taskStop", &TimeTaskPlugin::taskStop}});

// Counts are 32-bit integers: larger numbers keep their low 32 bits.
qint32 int32Member(const QVariantMap &map, const QString &key) {
    return qint32(quint32(map.value(key).toLongLong()));
}

qint32 wrappingProduct(qint32 a, qint32 b) {
    return qint32(quint32(qint64(a) * qint64(b)));
}

bool isText(const QVariant &value) {
    return value.metaType().id() == QMetaType::QString;
}

} // namespace

void TimeTaskPlugin::answer(const PluginCommand &command, const QVariant &id, const QString &desc) {
    const QVariantMap message{
        {QStringLiteral("id"), id},
        {QStringLiteral("status"), desc.isEmpty() ? QStringLiteral("success") : QStringLiteral("fail")},
        {QStringLiteral("desc"), desc}};
    succeedWithJsonText(command, message);
}

void TimeTaskPlugin::taskStart(const PluginCommand &command) {
    const QVariantMap arguments = command.map(0).valueOr({});
    const QVariant id = arguments.value(QStringLiteral("id"));
    const QVariant action = arguments.value(QStringLiteral("taskAction"));
    if (!isText(id) || !isText(action)) {
        answer(command, id, QStringLiteral("任务需要文本的\"id\"和\"taskAction\""));
        return;
    }
    LumoCoreViewController *core = lumoCoreVC();
    if (!core) {
        answer(command, id, QStringLiteral("页面不在页面控制器中，无法启动任务"));
        return;
    }
    QVariantMap &store = core->globalVariable();
    if (store.contains(id.toString())) {
        Log::write(existsText);
        answer(command, id, existsText);
        return;
    }
    const qint32 maxCount = int32Member(arguments, QStringLiteral("maxCount"));
    const qint32 period = int32Member(arguments, QStringLiteral("loopTime")) / 1000;
    const bool immediately = arguments.value(QStringLiteral("isImmediate")).toBool();
    const qint32 duration = wrappingProduct(period, immediately ? qint32(quint32(maxCount) - 1) : maxCount);

    auto task = TimeTask::create(id.toString(), action.toString(), period, duration, core);
    task->start(immediately);
    store.insert(id.toString(), TimeTask::storeValue(task));
    answer(command, id, QString());
}

void TimeTaskPlugin::taskStop(const PluginCommand &command) {
    const QVariant id = command.argument(0);
    LumoCoreViewController *core = lumoCoreVC();
    const std::shared_ptr<TimeTask> task =
        core && isText(id) ? TimeTask::fromStoreValue(core->globalVariable().value(id.toString())) : nullptr;
    if (!task) {
        answer(command, id, missingText);
        return;
    }
    task->stop();
    core->globalVariable().remove(id.toString());
    answer(command, id, QString());
}
