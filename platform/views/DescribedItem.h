#pragma once

#include "platform/views/ElementRole.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a view of ours says of itself to whatever reads the screen (the automation endpoint, the
// recorder): what it is, its name, its value and its rows. Where it lies is the item's own rect.
// Views that Qt Quick draws say the same through their Accessible role and name.
class DescribedItem {
public:
    virtual ~DescribedItem() = default;

    virtual ElementRole elementRole() const = 0;
    virtual QString elementName() const = 0;
    // Text fields and wheels: the text typed, the selected row's text.
    virtual std::optional<QString> elementValue() const { return std::nullopt; }
    // Wheels: the row texts.
    virtual QStringList elementRows() const { return {}; }
    // Whether what the view holds is read too.
    virtual bool holdsReadElements() const { return false; }
};
