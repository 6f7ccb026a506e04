/*
 * Recognises Qt Quick's basic items and reads their state without Qt's private headers. Types are
 * told apart by meta objects taken once from sample items; the other values are read as properties
 * by name, where a missing property gives an empty or false value.
 */
#include "platform/views/QuickTypes.h"

#include "platform/views/QuickEngine.h"

#include <QColor>
#include <QQmlComponent>
#include <QQuickItem>

#include <array>
#include <memory>
#include <utility>

namespace {

using KnownType = std::pair<QuickTypes::Kind, const QMetaObject *>;

// Qt Quick's own types, as the items QML makes of them report them.
const std::array<KnownType, 5> &knownTypes() {
    static const std::array<KnownType, 5> known = [] {
        using Kind = QuickTypes::Kind;
        // The order must match that of the children in the QML text below, as the two are paired
        // by index.
        std::array<KnownType, 5> types{{{Kind::Text, nullptr},
                                        {Kind::TextInput, nullptr},
                                        {Kind::TextEdit, nullptr},
                                        {Kind::MouseArea, nullptr},
                                        {Kind::Rectangle, nullptr}}};
        QQmlComponent component(&QuickEngine::engine());
        component.setData(
            "import QtQuick\nItem { Text {} TextInput {} TextEdit {} MouseArea {} Rectangle {} }\n", QUrl());
        // The samples end with this block; their meta objects belong to Qt Quick's compiled types
        // and stay valid.
        const std::unique_ptr<QObject> root(component.create());
        const auto *item = qobject_cast<QQuickItem *>(root.get());
        const QList<QQuickItem *> made = item ? item->childItems() : QList<QQuickItem *>();
        // If the component cannot be made, the entries stay null for good and kindOf answers Other
        // for everything.
        for (qsizetype i = 0; i < made.size() && i < qsizetype(types.size()); ++i)
            types[size_t(i)].second = made[i]->metaObject();
        return types;
    }();
    return known;
}

} // namespace

QuickTypes::Kind QuickTypes::kindOf(const QQuickItem *item) {
    if (!item)
        return Kind::Other;
    const QMetaObject *type = item->metaObject();
    // Inheritance is tested rather than equality, so a QML component built on Text still counts as
    // Text.
    for (const auto &[kind, meta] : knownTypes())
        if (meta && type->inherits(meta))
            return kind;
    return Kind::Other;
}

bool QuickTypes::isTextField(const QQuickItem *item) {
    const Kind kind = kindOf(item);
    return kind == Kind::TextInput || kind == Kind::TextEdit;
}

bool QuickTypes::isEnabled(const QQuickItem *item) {
    // A MouseArea has an enabled property of its own that hides the item's, so both are asked.
    return item->isEnabled() && item->property("enabled").toBool();
}

QString QuickTypes::text(const QQuickItem *item) {
    return item->property("text").toString();
}

bool QuickTypes::isReadOnly(const QQuickItem *item) {
    return item->property("readOnly").toBool();
}

QString QuickTypes::placeholderText(const QQuickItem *item) {
    return item->property("placeholderText").toString();
}

bool QuickTypes::isTransparentRectangle(const QQuickItem *item) {
    if (kindOf(item) != Kind::Rectangle)
        return false;
    const QColor color = item->property("color").value<QColor>();
    const QObject *border = item->property("border").value<QObject *>();
    // An alpha of 0 is not enough: with a border 2 wide the rectangle does not count as
    // transparent.
    return color.alpha() == 0 && (!border || border->property("width").toReal() <= 0);
}
