#include "app/screens/ScreenReader.h"

#include "platform/views/DescribedItem.h"
#include "platform/views/DescribedView.h"
#include "platform/views/QuickTypes.h"
#include "platform/views/ShownScreens.h"

#include <QAccessible>
#include <QQuickWindow>

#include <algorithm>

namespace {

// A blocker over most of the screen is a dimmed layer, not a button, whatever it holds.
constexpr qreal blockerShare = 0.8;

// Children in the order a person sees them from above: higher z first, then the later one first.
QList<QQuickItem *> topFirst(const QQuickItem *item) {
    QList<QQuickItem *> children = item->childItems();
    std::reverse(children.begin(), children.end());
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() > b->z(); });
    return children;
}

qreal effectiveOpacity(const QQuickItem *item) {
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

bool catchesPoints(const QQuickItem *item) {
    const bool paints =
        (item->flags() & QQuickItem::ItemHasContents) && !QuickTypes::isTransparentRectangle(item);
    const bool takesInput = item->isEnabled() && item->acceptedMouseButtons() != Qt::NoButton;
    return paints || takesInput;
}

// The item a person sees at a point of the scene: the top-most that draws or takes input there.
QQuickItem *topmostAt(QQuickItem *item, const QPointF &scenePoint) {
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    const bool inside = item->contains(local);
    if (item->clip() && !inside)
        return nullptr;
    for (QQuickItem *child : topFirst(item))
        if (QQuickItem *hit = topmostAt(child, scenePoint))
            return hit;
    return inside && catchesPoints(item) ? item : nullptr;
}

bool isWithin(const QQuickItem *item, const QQuickItem *ancestor) {
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// The role a Qt Quick item's Accessible role stands for, if any.
std::optional<ElementRole> roleOf(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
        return ElementRole::Button;
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return ElementRole::DebugButton;
    case QAccessible::MenuItem:
        return ElementRole::MenuItem;
    case QAccessible::StaticText:
        return ElementRole::Text;
    case QAccessible::EditableText:
        return ElementRole::TextField;
    case QAccessible::List:
    case QAccessible::SpinBox:
        return ElementRole::Wheel;
    case QAccessible::Dialog:
        return ElementRole::Sheet;
    case QAccessible::AlertMessage:
        return ElementRole::Alert;
    case QAccessible::ProgressBar:
    case QAccessible::Animation:
        return ElementRole::Overlay;
    case QAccessible::StatusBar:
        return ElementRole::StatusMessage;
    case QAccessible::WebDocument:
        return ElementRole::WebPage;
    default:
        return std::nullopt;
    }
}

bool takesInput(const QQuickItem *item) {
    return QuickTypes::kindOf(item) == QuickTypes::Kind::MouseArea ||
           dynamic_cast<const DescribedItem *>(item) || QuickTypes::isTextField(item);
}

bool holdsInputBesides(const QQuickItem *item, const QQuickItem *except) {
    if (item != except && takesInput(item))
        return true;
    for (const QQuickItem *child : item->childItems())
        if (holdsInputBesides(child, except))
            return true;
    return false;
}

// The visible texts under an item, in reading order, joined by a blank; parts that take input of
// their own (other buttons, wheels, fields) are left out.
QString visibleTexts(const QQuickItem *item, const QQuickItem *except = nullptr) {
    QStringList texts;
    if (QuickTypes::kindOf(item) == QuickTypes::Kind::Text && item->isVisible()) {
        const QString text = QuickTypes::text(item).trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    for (const QQuickItem *child : item->childItems())
        if (child->isVisible() && (!except || !holdsInputBesides(child, except))) {
            const QString inner = visibleTexts(child, except);
            if (!inner.isEmpty())
                texts << inner;
        }
    return texts.join(QLatin1Char(' '));
}

// A text that holds the mouse area it names is that button's label.
bool labelsButton(const QQuickItem *text) {
    const QList<QQuickItem *> children = text->childItems();
    return std::any_of(children.cbegin(), children.cend(), [](const QQuickItem *child) {
        return QuickTypes::kindOf(child) == QuickTypes::Kind::MouseArea;
    });
}

bool isTextInput(const QQuickItem *item) {
    return QuickTypes::isTextField(item) && !QuickTypes::isReadOnly(item);
}

} // namespace

QList<ScreenElement> ScreenReader::read() {
    QList<ScreenElement> found;
    // Sheets, alerts and menus lie over the device screen, beside it in the window.
    if (screen_ && screen_->window())
        visit(screen_->window()->contentItem(), found);
    for (auto it = ids_.begin(); it != ids_.end();)
        it = it->first ? std::next(it) : ids_.erase(it);
    return found;
}

// A native screen is read whole once it rests, and not at all once it leaves.
void ScreenReader::visit(QQuickItem *item, QList<ScreenElement> &found) {
    if (!item->isVisible() || effectiveOpacity(item) < 0.01 || ShownScreens::instance().isMoving(item))
        return;
    bool descend = true;
    if (std::optional<ScreenElement> element = classify(item, &descend)) {
        element->rect = rectOf(item);
        if (isSeen(item, element->rect)) {
            element->item = item;
            element->id = idOf(item);
            found << *element;
        }
    }
    if (!descend)
        return;
    // Screens are listed top-most first; the elements of one screen in their reading order.
    const bool holdsScreens = item == screen_ || !item->parentItem() || item->parentItem() == screen_;
    for (QQuickItem *child : holdsScreens ? topFirst(item) : item->childItems())
        visit(child, found);
}

std::optional<ScreenElement> ScreenReader::classify(QQuickItem *item, bool *descend) const {
    if (std::optional<ScreenElement> element = fromDescribed(item, descend))
        return element;
    if (std::optional<ScreenElement> element = fromDescribedView(item, descend))
        return element;
    if (std::optional<ScreenElement> element = fromAccessible(item, descend))
        return element;
    return fromType(item, descend);
}

std::optional<ScreenElement> ScreenReader::fromDescribed(QQuickItem *item, bool *descend) const {
    const auto *described = dynamic_cast<const DescribedItem *>(item);
    if (!described)
        return std::nullopt;
    *descend = described->holdsReadElements();
    ScreenElement element;
    element.role = described->elementRole();
    element.name = described->elementName();
    element.enabled = QuickTypes::isEnabled(item);
    element.rows = described->elementRows();
    if (const std::optional<QString> value = described->elementValue()) {
        element.value = *value;
        element.text = *value;
        element.hasValue = true;
    }
    return element;
}

std::optional<ScreenElement> ScreenReader::fromDescribedView(QQuickItem *item, bool *descend) const {
    const DescribedView *described = DescribedView::of(item);
    if (!described)
        return std::nullopt;
    *descend = holdsOtherElements(described->role());
    ScreenElement element;
    element.role = described->role();
    element.name = described->name();
    element.text = described->text();
    element.enabled = QuickTypes::isEnabled(item);
    return element;
}

std::optional<ScreenElement> ScreenReader::fromAccessible(QQuickItem *item, bool *descend) const {
    // Only items that set an Accessible property have an interface.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    const std::optional<ElementRole> role = accessible ? roleOf(accessible->role()) : std::nullopt;
    if (!role)
        return std::nullopt;
    *descend = holdsOtherElements(*role);
    ScreenElement element;
    element.role = *role;
    element.text = visibleTexts(item);
    element.name = accessible->text(QAccessible::Name);
    if (element.name.isEmpty())
        element.name = element.text;
    element.enabled = QuickTypes::isEnabled(item);
    if (role == ElementRole::Wheel || role == ElementRole::TextField) {
        element.value = accessible->text(QAccessible::Value);
        element.hasValue = true;
    }
    return element;
}

std::optional<ScreenElement> ScreenReader::fromType(QQuickItem *item, bool *descend) const {
    ScreenElement element;
    element.enabled = QuickTypes::isEnabled(item);
    if (isTextInput(item)) {
        *descend = false;
        element.role = ElementRole::TextField;
        element.name = QuickTypes::placeholderText(item);
        if (element.name.isEmpty())
            element.name = item->objectName();
        element.value = QuickTypes::text(item);
        element.hasValue = true;
        return element;
    }
    const QuickTypes::Kind kind = QuickTypes::kindOf(item);
    if (kind == QuickTypes::Kind::MouseArea && item->parentItem()) {
        const QRectF rect = rectOf(item);
        const QSizeF screen = screen_->size();
        if (rect.width() * rect.height() >= blockerShare * screen.width() * screen.height())
            return std::nullopt;
        element.role = ElementRole::Button;
        element.name = visibleTexts(item->parentItem(), item);
        element.text = element.name;
        if (element.name.isEmpty())
            return std::nullopt;
        return element;
    }
    if ((kind == QuickTypes::Kind::Text || kind == QuickTypes::Kind::TextEdit) && !labelsButton(item)) {
        element.role = ElementRole::Text;
        element.name = QuickTypes::text(item).trimmed();
        element.text = element.name;
        if (element.name.isEmpty())
            return std::nullopt;
        return element;
    }
    return std::nullopt;
}

// Seen when what a person sees at the element's centre is the element or part of it. Texts that a
// button shows are named by the button and not listed again.
bool ScreenReader::isSeen(QQuickItem *item, const QRectF &rect) const {
    if (!rect.intersects(QRectF(QPointF(0, 0), screen_->size())))
        return false;
    const QPointF centre = screen_->mapToScene(rect.center());
    const QQuickItem *seen = topmostAt(screen_->window()->contentItem(), centre);
    return seen && isWithin(seen, item);
}

// A view that says it is an area (a page's web view, laid out in whole pixels of the window's zoom, a
// fraction of a point past the area it covers) is that area.
QRectF ScreenReader::rectOf(const QQuickItem *item) const {
    if (const DescribedView *described = DescribedView::of(item); described && described->area())
        item = described->area();
    return item->mapRectToItem(screen_, QRectF(0, 0, item->width(), item->height()));
}

QString ScreenReader::idOf(QQuickItem *item) {
    auto it = ids_.find(item);
    if (it != ids_.end() && it->first)
        return it->second;
    const QString id = QStringLiteral("e%1").arg(nextId_++);
    ids_.insert(item, {QPointer<QQuickItem>(item), id});
    return id;
}
