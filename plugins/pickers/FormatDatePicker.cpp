#include "plugins/pickers/FormatDatePicker.h"

#include "core/JsonText.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "plugins/pickers/DateWheelView.h"
#include "plugins/pickers/StringWheelView.h"
#include "plugins/pickers/QvDateTimePickerController.h"

#include <QQuickItem>

#include <algorithm>

LUMO_REGISTER_PLUGIN(FormatDatePicker)

namespace {

constexpr int timeMode = 1;

// A number truncated, or a text holding a decimal integer; nothing otherwise.
std::optional<int> integerMember(const QVariantMap &map, const QString &key) {
    const QVariant value = map.value(key);
    bool ok = false;
    int number = 0;
    if (value.metaType().id() == QMetaType::QString)
        number = value.toString().trimmed().toInt(&ok);
    else if (value.canConvert<double>() && value.metaType().id() != QMetaType::Bool && !value.isNull())
        number = int(value.toDouble(&ok));
    return ok ? std::optional<int>(number) : std::nullopt;
}

QDate openingDate(int year, int month, int day) {
    const int shownMonth = std::clamp(month + 1, 1, 12);
    return QDate(year, shownMonth, std::clamp(day + 1, 1, QDate(year, shownMonth, 1).daysInMonth()));
}

} // namespace

void FormatDatePicker::fail(const PluginCommand &command, const QString &text) {
    sendResult(PluginResult::withStatus(PluginResult::ERROR, text), command.callbackId);
}

void FormatDatePicker::answer(const QString &callbackId, const QVariant &message) {
    const QVariant text =
        message.isValid() ? QVariant(JsonText::write(message).value_or(QString())) : QVariant();
    sendResult(PluginResult::withStatus(PluginResult::OK, text), callbackId);
}

void FormatDatePicker::date(const PluginCommand &command) {
    const QVariantMap initial = command.mapArgument(0).value_or(QVariantMap());
    const QVariantMap bounds = command.mapArgument(2).value_or(QVariantMap());
    const std::optional<int> year = integerMember(initial, QStringLiteral("year"));
    const std::optional<int> minYear = integerMember(bounds, QStringLiteral("minYear"));
    const std::optional<int> maxYear = integerMember(bounds, QStringLiteral("maxYear"));
    if (!year || !minYear || !maxYear) {
        fail(command, QStringLiteral("date needs a number \"year\" in argument 0 and numbers \"minYear\" and "
                                     "\"maxYear\" in argument 2."));
        return;
    }
    if (*minYear < 1 || *minYear > *maxYear) {
        fail(command, QStringLiteral("date needs 1 <= minYear <= maxYear."));
        return;
    }
    LumoCoreViewController *core = lumoCoreVC();
    DateWheelView *view = core ? DateWheelView::create(core->view()) : nullptr;
    if (!view) {
        fail(command, QStringLiteral("date: this page is in no page controller."));
        return;
    }
    const int month = integerMember(initial, QStringLiteral("month")).value_or(0);
    const int day = integerMember(initial, QStringLiteral("day")).value_or(0);
    const std::weak_ptr<ContainerPlugin> plugin = weak_from_this();
    const QString callbackId = command.callbackId;
    view->setListener(
        [plugin, callbackId](const QDate &chosen) {
            const auto self = std::static_pointer_cast<FormatDatePicker>(plugin.lock());
            if (!self)
                return;
            const QString y = QString::number(chosen.year());
            const QString m = QString::number(chosen.month());
            const QString d = QString::number(chosen.day());
            self->answer(callbackId,
                         QVariantMap{{QStringLiteral("year"), y},
                                     {QStringLiteral("month"), m},
                                     {QStringLiteral("day"), d},
                                     {QStringLiteral("full"), QStringLiteral("%1-%2-%3").arg(y, m, d)}});
        },
        {});
    view->setMinimumDate(QDate(*minYear, 1, 1));
    view->setMaximumDate(QDate(*maxYear, 12, 31));
    view->setDate(openingDate(std::clamp(*year, *minYear, *maxYear), month, day), true);
    view->show();
    datePicker_ = view;
}

void FormatDatePicker::time(const PluginCommand &command) {
    const std::weak_ptr<ContainerPlugin> plugin = weak_from_this();
    const QString callbackId = command.callbackId;
    auto block = [plugin, callbackId](const std::optional<QVariantMap> &dict, const QString &text) {
        const auto self = std::static_pointer_cast<FormatDatePicker>(plugin.lock());
        if (!self)
            return;
        QVariantMap result = dict.value_or(QVariantMap());
        result.insert(QStringLiteral("full"), text);
        self->answer(callbackId, result);
    };
    auto picker = QvDateTimePickerController::controllerDatePickerWithMode(timeMode, command.textArgument(1),
                                                                           std::move(block));
    if (const std::optional<QString> refusal = picker->model().formatRefusal()) {
        fail(command, QStringLiteral("time cannot show this format: %1.").arg(*refusal));
        return;
    }
    const std::optional<QVariantMap> defaults = command.mapArgument(0);
    if (defaults && !defaults->isEmpty())
        picker->setDefaultDateDict(defaults);
    LumoViewController *page = lumoViewController();
    if (!page) {
        fail(command, QStringLiteral("time: this plugin has no page."));
        return;
    }
    picker_ = picker;
    picker_->showPickerInView(page->view());
}

void FormatDatePicker::oneSelect(const PluginCommand &command) {
    const QVariant listArgument = command.argument(0);
    if (listArgument.metaType().id() != QMetaType::QVariantList) {
        fail(command, QStringLiteral("oneSelect needs a list of items in argument 0."));
        return;
    }
    const QVariantList items = listArgument.toList();
    const std::optional<QString> key = command.textArgument(1);
    QStringList rows;
    QString selectedText;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QVariant value = items.at(index).toMap().value(QStringLiteral("value"));
        if (items.at(index).metaType().id() != QMetaType::QVariantMap ||
            value.metaType().id() != QMetaType::QString) {
            fail(command, QStringLiteral("oneSelect: item %1 has no text \"value\".").arg(index));
            return;
        }
        rows << value.toString();
        // The last item with the key wins.
        const QVariant itemKey = items.at(index).toMap().value(QStringLiteral("key"));
        if (key && itemKey.metaType().id() == QMetaType::QString && itemKey.toString() == *key)
            selectedText = value.toString();
    }
    LumoViewController *page = lumoViewController();
    if (!page)
        return;
    const std::weak_ptr<ContainerPlugin> plugin = weak_from_this();
    const QString callbackId = command.callbackId;
    StringWheelView::show(page->view(), QString(), rows, selectedText,
                          [plugin, callbackId, items](const QString &text) {
                              const auto self = std::static_pointer_cast<FormatDatePicker>(plugin.lock());
                              if (!self)
                                  return;
                              // The last item with the value wins; none gives no message.
                              QVariant chosen;
                              for (const QVariant &item : items)
                                  if (item.toMap().value(QStringLiteral("value")).toString() == text)
                                      chosen = item;
                              self->answer(callbackId, chosen);
                          });
}
