/*
 * Holds requests until the screen is in the state they need. whenReady() waits for one element
 * that is present, enabled and still, then hands it to the caller's action; wait() waits for a
 * condition on the elements or the top page and answers by itself. Both give the held requests a
 * condition to check and a callback told whether time ran out. Conditions read the screen afresh
 * at each check, and isMoving() also connects moving items to the held requests' check(), so that
 * a change in their motion prompts another look.
 */
#include "app/automation/ScreenWaits.h"

#include "app/automation/ApplicationWatcher.h"
#include "app/automation/AutomationRouter.h"
#include "app/automation/HeldRequests.h"
#include "platform/views/ShownScreens.h"
#include "platform/views/SlideAnimation.h"

#include <QJsonArray>
#include <QRegularExpression>

// Keeps the role both as text and as parsed: for a name roleNamed() does not know, the text is set
// and the role is empty. matches() then finds no element, where the parsed role alone would look
// like no role asked for.
ScreenWaits::Target ScreenWaits::Target::of(const RequestMembers &members,
                                            std::optional<ElementRole> wantedRole) {
    const std::optional<QString> role = members.text(QStringLiteral("role"));
    return {members.text(QStringLiteral("id")), members.text(QStringLiteral("name")), role,
            role ? roleNamed(*role) : std::nullopt, wantedRole};
}

bool ScreenWaits::Target::matches(const ScreenElement &element) const {
    // An id decides alone, ignoring name and roles. Without one the name is read unchecked, so a
    // target needs one of the two.
    if (id)
        return element.id == *id;
    return element.name == *name && (!roleText || element.role == role) &&
           (!wantedRole || element.role == *wantedRole);
}

ScreenWaits::ScreenWaits(ScreenReader *reader, ApplicationWatcher *watcher, HeldRequests *held)
    : reader_(reader), watcher_(watcher), held_(held) {}

void ScreenWaits::addTo(AutomationRouter &router) {
    router.add(
        QStringLiteral("POST"), QStringLiteral("/wait"),
        [this](const RequestMembers &members, const AutomationAnswer &answer) { wait(members, answer); });
}

bool ScreenWaits::isAtRest() {
    return ShownScreens::instance().isAtRest() && !SlideAnimation::isAnySliding();
}

QString ScreenWaits::visibleNames(const QList<ScreenElement> &elements) {
    QStringList names;
    for (const ScreenElement &element : elements)
        if (!element.name.isEmpty())
            names << QStringLiteral("%1 '%2'").arg(roleName(element.role), element.name.left(60));
    return names.isEmpty() ? QStringLiteral("nothing with a name") : names.join(QStringLiteral(", "));
}

bool ScreenWaits::isMoving(QQuickItem *item) {
    if (SlideAnimation::isSliding(item))
        return true;
    // Looks at the item and its ancestors, so a button inside a list that is being flicked counts
    // as moving although it does not move within the list.
    for (; item; item = item->parentItem()) {
        // Found by signal name, because the items are of different classes; those without the
        // signal are passed over.
        if (item->metaObject()->indexOfSignal("movingChanged()") < 0)
            continue;
        // Heard again when it comes to rest.
        QObject::connect(item, SIGNAL(movingChanged()), held_, SLOT(check()), Qt::UniqueConnection);
        // Read after connecting, and the connection is made even for an item at rest, so that a
        // later start or stop is heard. UniqueConnection keeps repeated checks from adding a
        // second connection.
        if (item->property("moving").toBool())
            return true;
    }
    return false;
}

std::optional<ScreenElement> ScreenWaits::readyElement(const Target &target, AutomationReply *problem) {
    const QList<ScreenElement> elements = reader_->read();
    // The first match in reading order is the one used: if it is disabled, a later enabled one of
    // the same name is not tried.
    const auto named =
        std::find_if(elements.begin(), elements.end(),
                     [&target](const ScreenElement &element) { return target.matches(element); });
    // A target with the role button and the name Save reads "button named 'Save'"; without a role
    // in the request, the role the action wants is used, else "element".
    const QString wanted =
        target.id ? QStringLiteral("id '%1'").arg(*target.id)
                  : QStringLiteral("%1 named '%2'")
                        .arg(target.roleText.value_or(target.wantedRole ? roleName(*target.wantedRole)
                                                                        : QStringLiteral("element")),
                             *target.name);
    if (named == elements.end()) {
        *problem = AutomationReply::error(
            404, QStringLiteral("No %1 is on the screen; it shows %2.").arg(wanted, visibleNames(elements)));
        return std::nullopt;
    }
    if (!named->enabled) {
        *problem = AutomationReply::error(
            409, QStringLiteral("The %1 is on the screen but not enabled; the screen shows %2.")
                     .arg(wanted, visibleNames(elements)));
        return std::nullopt;
    }
    if (isMoving(named->item)) {
        *problem = AutomationReply::error(
            409, QStringLiteral("The %1 is on the screen but still moving (a slide or a wheel's glide).")
                     .arg(wanted));
        return std::nullopt;
    }
    return *named;
}

void ScreenWaits::whenReady(const Target &target, int timeoutMs, const AutomationAnswer &answer,
                            std::function<void(const ScreenElement &)> act) {
    // Shared by the two callbacks below: the condition stores the element it found or the latest
    // problem, and the end callback reads them. On a timeout the client is thus told the last
    // reason, such as "not enabled", and not merely that time ran out.
    auto ready = std::make_shared<std::optional<ScreenElement>>();
    auto problem = std::make_shared<AutomationReply>();
    held_->hold(
        [this, target, ready, problem] { return (*ready = readyElement(target, problem.get())).has_value(); },
        [ready, problem, answer, act = std::move(act)](bool timedOut) {
            if (timedOut || !*ready)
                answer(*problem);
            else
                act(**ready);
        },
        timeoutMs);
}

// The last of the watcher's pages counts as the top one; nullopt means that there are no pages.
std::optional<QString> ScreenWaits::topPage() {
    const QJsonArray pages = watcher_->pages();
    if (pages.isEmpty())
        return std::nullopt;
    return pages.last().toObject().value(QStringLiteral("url")).toString();
}

// Present (or gone, as asked), and at rest when asked.
bool ScreenWaits::isShown(const RequestMembers &members, const QRegularExpression &pageExpression) {
    const std::optional<QString> name = members.text(QStringLiteral("name"));
    const std::optional<QString> roleText = members.text(QStringLiteral("role"));
    const std::optional<ElementRole> role = roleText ? roleNamed(*roleText) : std::nullopt;
    const std::optional<QString> text = members.text(QStringLiteral("text"));
    const std::optional<QString> page = members.text(QStringLiteral("page"));
    bool present = false;
    // A page condition stands alone: name, role and text are not looked at beside it.
    if (page) {
        const std::optional<QString> url = topPage();
        present = url && pageExpression.match(*url).hasMatch();
    } else {
        // One element must meet all the given conditions itself; a name on one and a text on
        // another do not add up. The text may be part of the element's text or of its name.
        for (const ScreenElement &element : reader_->read())
            present = present || ((!name || element.name == *name) && (!roleText || element.role == role) &&
                                  (!text || element.text.contains(*text) || element.name.contains(*text)));
    }
    // Present and gone must differ: a found element satisfies a plain wait, and a missing one
    // satisfies a wait for it to go.
    return present != members.flag(QStringLiteral("gone")) &&
           (!members.flag(QStringLiteral("settled")) || isAtRest());
}

void ScreenWaits::wait(const RequestMembers &members, const AutomationAnswer &answer) {
    const std::optional<QString> name = members.text(QStringLiteral("name"));
    const std::optional<QString> role = members.text(QStringLiteral("role"));
    const std::optional<QString> text = members.text(QStringLiteral("text"));
    const std::optional<QString> page = members.text(QStringLiteral("page"));
    // Worded now for the timeout message. The role button, the name Save, gone and settled give
    // "button 'Save' to go and the screen to rest".
    const QString wanted =
        page ? QStringLiteral("the top page to match '%1'").arg(*page)
             : QStringLiteral("%1%2%3 to %4")
                   .arg(role ? *role + QLatin1Char(' ') : QString(),
                        name ? QStringLiteral("'%1'").arg(*name) : QString(),
                        text ? QStringLiteral(" with text '%1'").arg(*text) : QString(),
                        members.flag(QStringLiteral("gone")) ? QStringLiteral("go") : QStringLiteral("show"))
                   .append(members.flag(QStringLiteral("settled")) ? QStringLiteral(" and the screen to rest")
                                                                   : QString());
    const int timeout = int(*members.number(QStringLiteral("timeoutMs")));
    // Built once and kept by the condition for its repeated checks. Without a page it is empty and
    // goes unused.
    const QRegularExpression pageExpression(page.value_or(QString()));
    held_->hold(
        [this, members, pageExpression] { return isShown(members, pageExpression); },
        [this, answer, wanted, timeout](bool timedOut) {
            if (!timedOut) {
                answer(AutomationReply::json({{QStringLiteral("ok"), true}}));
                return;
            }
            const std::optional<QString> url = topPage();
            // The screen and top page are read at the timeout, so the message shows what was there
            // at the end. The texts go in through one arg() call, so a "%1" inside an element's
            // name is not taken for a placeholder.
            answer(AutomationReply::error(
                408, QStringLiteral("Waited %1 ms for %2; the screen shows %3 and the top page is %4.")
                         .arg(timeout)
                         .arg(wanted, visibleNames(reader_->read()), url.value_or(QStringLiteral("none")))));
        },
        timeout);
}
