/*
 * Answers three page commands by opening a wheel panel and replying later from the panel's
 * callback. Each command checks its arguments first and fails before a panel appears, then hands
 * the panel a closure holding a copy of the command and a weak pointer to the plugin. When the
 * user confirms, the closure locks that pointer, builds the result and passes it to the shared
 * answer step; if the plugin is gone by then, it does nothing. Dates use the three-wheel date
 * panel, times the mode-based picker, and lists a single text wheel.
 */
#include "plugins/pickers/FormatDatePicker.h"

#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "plugins/pickers/DateWheelView.h"
#include "plugins/pickers/QvDateTimePickerController.h"
#include "plugins/pickers/StringWheelView.h"

#include <QQuickItem>

#include <algorithm>

namespace {

// Runs while static objects are initialised, so the command names are tied to their methods before
// a page can call them.
const bool registered = PluginRegistry::add<FormatDatePicker>(QStringLiteral("Picker"),
                                                              {{"date", &FormatDatePicker::date},
                                                               {"time", &FormatDatePicker::time},
                                                               {"oneSelect", &FormatDatePicker::oneSelect}});

// The picker model's mode that has an hour wheel and a minute wheel.
constexpr int timeMode = 1;

// A number truncated, or a text holding a decimal integer; nothing otherwise.
std::optional<int> integerMember(const QVariantMap &map, const QString &key) {
    // A number 2.9 gives 2 and a text " 12 " gives 12, but a text "2.5" gives nothing. Types other
    // than these three leave ok false, as does a missing key.
    const QVariant value = map.value(key);
    bool ok = false;
    int number = 0;
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        number = value.toString().trimmed().toInt(&ok);
    else if (type == QMetaType::LongLong || type == QMetaType::Double)
        number = int(value.toDouble(&ok));
    return ok ? std::optional<int>(number) : std::nullopt;
}

QDate openingDate(int year, int month, int day) {
    // Month and day arrive counted from zero and are clamped one after the other, because the
    // day's limit depends on the month: 2023, 1, 30 asks for 31 February and opens on 28 February
    // 2023.
    const int shownMonth = std::clamp(month + 1, 1, 12);
    return QDate(year, shownMonth, std::clamp(day + 1, 1, QDate(year, shownMonth, 1).daysInMonth()));
}

} // namespace

void FormatDatePicker::answer(const PluginCommand &command, const QVariant &chosen) {
    if (chosen.isValid())
        succeedWithJsonText(command, chosen);
    else
        succeed(command, QVariant());
}

void FormatDatePicker::date(const PluginCommand &command) {
    const QVariantMap initial = command.map(0).valueOr({});
    const QVariantMap bounds = command.map(2).valueOr({});
    const std::optional<int> year = integerMember(initial, QStringLiteral("year"));
    const std::optional<int> minYear = integerMember(bounds, QStringLiteral("minYear"));
    const std::optional<int> maxYear = integerMember(bounds, QStringLiteral("maxYear"));
    if (!year || !minYear || !maxYear) {
        fail(command, QStringLiteral("date needs a number \"year\" in argument 0 and numbers \"minYear\" and "
                                     "\"maxYear\" in argument 2."));
        return;
    }
    // QDate has no year 0, and the year clamp below, like those in the wheel view, needs a lower
    // bound that is not above the upper.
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
    // A missing or unreadable month or day counts as 0, which opens on January or on the first.
    const int month = integerMember(initial, QStringLiteral("month")).value_or(0);
    const int day = integerMember(initial, QStringLiteral("day")).value_or(0);
    // The panel can outlast the plugin, so its callback must not hold a plain pointer to it.
    const std::weak_ptr<ContainerPlugin> plugin = weak_from_this();
    view->setListener(
        [plugin, command](const QDate &chosen) {
            const auto self = std::static_pointer_cast<FormatDatePicker>(plugin.lock());
            if (!self)
                return;
            // Plain numbers without padding: 5 March 2024 gives "2024-3-5" as the full text.
            const QString y = QString::number(chosen.year());
            const QString m = QString::number(chosen.month());
            const QString d = QString::number(chosen.day());
            self->answer(command,
                         QVariantMap{{QStringLiteral("year"), y},
                                     {QStringLiteral("month"), m},
                                     {QStringLiteral("day"), d},
                                     {QStringLiteral("full"), QStringLiteral("%1-%2-%3").arg(y, m, d)}});
        },
        {});
    // The bounds cover whole years, so holding the year in range is enough to hold the date in
    // range. They precede setDate(), which clamps against them.
    view->setMinimumDate(QDate(*minYear, 1, 1));
    view->setMaximumDate(QDate(*maxYear, 12, 31));
    view->setDate(openingDate(std::clamp(*year, *minYear, *maxYear), month, day), true);
    view->show();
}

void FormatDatePicker::time(const PluginCommand &command) {
    const std::weak_ptr<ContainerPlugin> plugin = weak_from_this();
    // The plugin owns the picker and the picker owns this closure, so a shared pointer here would
    // form a cycle and keep both alive for good.
    auto block = [plugin, command](const std::optional<QVariantMap> &dict, const QString &text) {
        const auto self = std::static_pointer_cast<FormatDatePicker>(plugin.lock());
        if (!self)
            return;
        // With both wheels shown, five past nine answers hour "09", minute "05" and full "09:05".
        QVariantMap result = dict.value_or(QVariantMap());
        result.insert(QStringLiteral("full"), text);
        self->answer(command, result);
    };
    auto picker = QvDateTimePickerController::controllerDatePickerWithMode(
        timeMode, command.text(1).optional(), std::move(block));
    // The model judges the format when it is built, so a refusal can be reported before the panel
    // exists.
    if (const std::optional<QString> refusal = picker->model().formatRefusal()) {
        fail(command, QStringLiteral("time cannot show this format: %1.").arg(*refusal));
        return;
    }
    const Argument<QVariantMap> defaults = command.map(0);
    // Without defaults the wheels open on the current time. With only one of the two members
    // given, the other opens on 0.
    if (defaults && !defaults->isEmpty())
        picker->setDefaultDateDict(defaults.optional());
    LumoViewController *page = lumoViewController();
    if (!page) {
        fail(command, QStringLiteral("time: this plugin has no page."));
        return;
    }
    // The member keeps the picker alive after this method returns; nothing else here holds it.
    picker_ = picker;
    picker_->showPickerInView(page->view());
}

void FormatDatePicker::oneSelect(const PluginCommand &command) {
    const Argument<QVariantList> list = command.list(0, QStringLiteral("items"));
    if (!list) {
        fail(command, list.error());
        return;
    }
    const QVariantList &items = *list;
    const Argument<QString> key = command.text(1);
    QStringList rows;
    QString selectedText;
    // Every item is checked before the panel is made, so one bad item fails the command and no
    // partial list is shown.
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
        // Without a key argument, or with one that matches no item, the preselected text stays
        // empty.
        if (key && itemKey.metaType().id() == QMetaType::QString && itemKey.toString() == *key)
            selectedText = value.toString();
    }
    LumoViewController *page = lumoViewController();
    if (!page)
        return;
    const std::weak_ptr<ContainerPlugin> plugin = weak_from_this();
    StringWheelView::show(page->view(), QString(), rows, selectedText,
                          [plugin, command, items](const QString &text) {
                              const auto self = std::static_pointer_cast<FormatDatePicker>(plugin.lock());
                              if (!self)
                                  return;
                              // The last item with the value wins; none gives no message.
                              QVariant chosen;
                              // The wheel reports only a text, so the item is looked up again in
                              // the captured list and answered with all its members. If items "a"
                              // and "b" both have the value "X", choosing "X" answers "b".
                              for (const QVariant &item : items)
                                  if (item.toMap().value(QStringLiteral("value")).toString() == text)
                                      chosen = item;
                              self->answer(command, chosen);
                          });
}
