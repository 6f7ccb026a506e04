#pragma once

#include <QString>

class QQuickItem;

// The one place that knows Qt Quick's own item types and what they show, for whatever reads the
// screen. An item is classified by the type QML knows it as (Text, TextInput, TextEdit, MouseArea,
// Rectangle), types made from them included, by comparing meta-objects with items of those types
// made once; no class name is compared.
class QuickTypes {
public:
    enum class Kind { Other, Text, TextInput, TextEdit, MouseArea, Rectangle };

    static Kind kindOf(const QQuickItem *item);
    static bool isTextField(const QQuickItem *item);
    // Enabled itself and within enabled items; a mouse area's own enabled, which Qt keeps apart from
    // the item's, counts too.
    static bool isEnabled(const QQuickItem *item);

    // Texts, text inputs and text edits: the text shown.
    static QString text(const QQuickItem *item);
    // Text inputs and text edits that a person cannot type into.
    static bool isReadOnly(const QQuickItem *item);
    // A field's hint, where its type has one.
    static QString placeholderText(const QQuickItem *item);
    // A rectangle that paints nothing: no colour, and a border of no width (a border left alone has
    // Qt's width of one).
    static bool isTransparentRectangle(const QQuickItem *item);
};
