#pragma once

#include "core/LumoPlugin.h"

#include <memory>

class QvDateTimePickerController;

// Lets a page pick a date, a time or one item of a list on a wheel panel. Every panel answers the
// callback of the command that opened it, once, on "确定"; "取消" and a tap outside the panel
// answer nothing. The plugin keeps the latest time picker alive; a later time command replaces it.
class FormatDatePicker : public LumoPlugin {
    Q_OBJECT
public:
    // 0: {"year", "month", "day"} with month and day counted from zero; 2: {"minYear", "maxYear"}.
    // OK: {"year", "month", "day", "full"} as texts. ERROR when a year or bound is missing or the
    // bounds are reversed; a date outside the bounds or the month opens on the nearest day.
    void date(const PluginCommand &command);
    // 0: {"hour", "minute"} to open on (optional); 1: format text (optional).
    // OK: the picker's object plus "full". ERROR for a format the picker cannot show.
    void time(const PluginCommand &command);
    // 0: list of {"key", "value" (text), ...}; 1: key of the item to preselect.
    // OK: the chosen item as passed (null when no item has the chosen value). ERROR for an item
    // without a text "value"; nothing at all for an empty list.
    void oneSelect(const PluginCommand &command);

private:
    // The choice as JSON text; null when nothing was chosen.
    void answer(const PluginCommand &command, const QVariant &chosen);

    std::shared_ptr<QvDateTimePickerController> picker_;
};
