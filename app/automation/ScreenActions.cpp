/*
 * Turns automation requests into input on the screen and answers with what was done. Points in
 * requests and elements are in screen coordinates and go through toScene() before they reach the
 * input. Actions on a named element first pass through whenReady(), which either answers with the
 * problem itself or calls back with an element that can be used. Turning a wheel takes several
 * rounds: turnWheel() drags, has the held requests call it back once the wheel is still, and looks
 * again.
 */
#include "app/automation/ScreenActions.h"

#include "app/automation/ApplicationWatcher.h"
#include "app/automation/AutomationRouter.h"
#include "app/automation/HeldRequests.h"
#include "app/automation/InputSynthesizer.h"
#include "app/recorder/LocatorFinder.h"
#include "platform/views/DeviceScreen.h"
#include "plugins/pickers/WheelDrag.h"

#include <QJsonArray>

namespace {

// The most drags for one request. turnWheel() also compares with it to recognise its first call.
constexpr int wheelAttempts = 20;

QJsonObject point(const QPointF &p) {
    return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

QPointF pointOf(const QJsonValue &value) {
    return {value[QStringLiteral("x")].toDouble(), value[QStringLiteral("y")].toDouble()};
}

// The optional is read unchecked, so timeoutMs must be among the members, given or by default.
int timeoutOf(const RequestMembers &members) {
    return int(*members.number(QStringLiteral("timeoutMs")));
}

} // namespace

// The handlers keep this object's address, so it must live as long as the router can call them.
void ScreenActions::addTo(AutomationRouter &router) {
    const auto on = [this](void (ScreenActions::*action)(const RequestMembers &, const AutomationAnswer &)) {
        return [this, action](const RequestMembers &members, const AutomationAnswer &answer) {
            (this->*action)(members, answer);
        };
    };
    router.add(QStringLiteral("GET"), QStringLiteral("/screen"),
               [this](const RequestMembers &, const AutomationAnswer &answer) { screen(answer); });
    router.add(QStringLiteral("POST"), QStringLiteral("/tap"), on(&ScreenActions::tap));
    router.add(QStringLiteral("POST"), QStringLiteral("/swipe"), on(&ScreenActions::swipe));
    router.add(QStringLiteral("POST"), QStringLiteral("/select"), on(&ScreenActions::select));
    router.add(QStringLiteral("POST"), QStringLiteral("/type"), on(&ScreenActions::type));
    router.add(QStringLiteral("POST"), QStringLiteral("/back"),
               [this](const RequestMembers &, const AutomationAnswer &answer) { back(answer); });
    router.add(QStringLiteral("POST"), QStringLiteral("/locatorAt"), on(&ScreenActions::locatorAt));
}

void ScreenActions::screen(const AutomationAnswer &answer) {
    QJsonArray elements;
    for (const ScreenElement &element : parts_.reader->read())
        elements.append(element.toJson());
    answer(AutomationReply::json({{QStringLiteral("elements"), elements}}));
}

void ScreenActions::tap(const RequestMembers &members, const AutomationAnswer &answer) {
    // Coordinates are tapped at once, without waiting for anything to appear or come to rest.
    // Having x implies y, which is read unchecked.
    if (members.has(QStringLiteral("x"))) {
        const QPointF at(*members.number(QStringLiteral("x")), *members.number(QStringLiteral("y")));
        parts_.input->tap(parts_.screen->toScene(at));
        answer(AutomationReply::json({{QStringLiteral("tapped"), point(at)}}));
        return;
    }
    parts_.waits->whenReady(ScreenWaits::Target::of(members), timeoutOf(members), answer,
                            [this, answer](const ScreenElement &element) {
                                parts_.input->tap(parts_.screen->toScene(element.rect.center()));
                                answer(AutomationReply::json({{QStringLiteral("tapped"), element.toJson()}}));
                            });
}

// A finger's swipe from one point of the screen to another, on web content and native screens alike.
void ScreenActions::swipe(const RequestMembers &members, const AutomationAnswer &answer) {
    const QPointF from = pointOf(members.value(QStringLiteral("from")));
    const QPointF to = pointOf(members.value(QStringLiteral("to")));
    parts_.input->swipe(parts_.screen->toScene(from), parts_.screen->toScene(to),
                        int(*members.number(QStringLiteral("durationMs"))));
    // Echoes the points as the client gave them, not the scene points used for the input.
    answer(
        AutomationReply::json({{QStringLiteral("swiped"), QJsonObject{{QStringLiteral("from"), point(from)},
                                                                      {QStringLiteral("to"), point(to)}}}}));
}

void ScreenActions::select(const RequestMembers &members, const AutomationAnswer &answer) {
    const std::optional<QString> value = members.text(QStringLiteral("value"));
    const std::optional<double> row = members.number(QStringLiteral("row"));
    // The wheel role narrows a search by name, so a label with the same name as the wheel is
    // passed over.
    const ScreenWaits::Target target = ScreenWaits::Target::of(members, ElementRole::Wheel);
    parts_.waits->whenReady(
        target, timeoutOf(members), answer, [this, answer, value, row](const ScreenElement &wheel) {
            // A target given by id matches whatever its role, so the role must still be checked
            // here.
            if (wheel.role != ElementRole::Wheel) {
                answer(AutomationReply::error(
                    400, QStringLiteral("'%1' is a %2, not a wheel.").arg(wheel.name, roleName(wheel.role))));
                return;
            }
            // The value wins when both are given, and a repeated value means its first row. In
            // rows 08, 09, 10 the value "10" gives 2; "11" gives -1 and is refused below. Without
            // a value, row must be there.
            const int wanted = value ? int(wheel.rows.indexOf(*value)) : int(*row);
            if (wanted < 0 || wanted >= wheel.rows.size()) {
                answer(AutomationReply::error(
                    404,
                    QStringLiteral("The wheel '%1' has no row %2; its rows are %3.")
                        .arg(wheel.name, value ? QStringLiteral("'%1'").arg(*value) : QString::number(*row),
                             wheel.rows.join(QStringLiteral(", ")).left(400))));
                return;
            }
            turnWheel(wheel.item, wanted, wheelAttempts, answer);
        });
}

// Drags as a person turns the wheel until it rests on the row, each drag once the last has settled.
void ScreenActions::turnWheel(QPointer<QQuickItem> wheel, int row, int attemptsLeft,
                              const AutomationAnswer &answer) {
    // The wheel's page may close between two drags; the QPointer is then null.
    if (!wheel) {
        answer(AutomationReply::error(409, QStringLiteral("The wheel closed while it was turning.")));
        return;
    }
    const int current = wheel->property("currentIndex").toInt();
    // The first call has all its attempts left, so it drags even when the wheel already shows the
    // row; success is reported only after at least one drag.
    if (attemptsLeft < wheelAttempts && current == row) {
        answer(AutomationReply::json({{QStringLiteral("row"), row},
                                      {QStringLiteral("value"), ScreenReader::wheelRows(wheel).value(row)}}));
        return;
    }
    // Comes after the row check, so that the last drag can still succeed.
    if (attemptsLeft == 0) {
        answer(AutomationReply::error(
            409, QStringLiteral("The wheel rests on row %1, not %2.").arg(current).arg(row)));
        return;
    }
    const WheelDrag drag = WheelDrag::toward(wheel, row);
    if (drag.springsBack)
        parts_.input->dragAndBack(drag.from, drag.to);
    else
        parts_.input->drag(drag.from, drag.to);
    // Waits until the wheel is still or gone, then starts the next round with one attempt fewer.
    // The callback ignores whether the wait timed out: a wheel that is still moving then uses up
    // another attempt, which keeps the number of rounds bounded.
    parts_.held->hold(
        [this, wheel] { return !wheel || !parts_.waits->isMoving(wheel); },
        [this, wheel, row, attemptsLeft, answer](bool) { turnWheel(wheel, row, attemptsLeft - 1, answer); },
        ScreenWaits::defaultTimeoutMs);
}

void ScreenActions::type(const RequestMembers &members, const AutomationAnswer &answer) {
    const QString text = *members.text(QStringLiteral("text"));
    const ScreenWaits::Target target = ScreenWaits::Target::of(members, ElementRole::TextField);
    parts_.waits->whenReady(
        target, timeoutOf(members), answer, [this, answer, text](const ScreenElement &field) {
            // Needed for targets given by id, as in select().
            if (field.role != ElementRole::TextField) {
                answer(AutomationReply::error(
                    400,
                    QStringLiteral("'%1' is a %2, not a text field.").arg(field.name, roleName(field.role))));
                return;
            }
            parts_.input->tap(parts_.screen->toScene(field.rect.center()));
            // Focus is set after the tap and before typing, so the field has it whatever the tap
            // did.
            if (field.item)
                field.item->forceActiveFocus();
            parts_.input->type(text);
            // Reads the text back from the field, so the answer shows what it now holds, which may
            // be more than the text sent; it is empty when there is no item.
            answer(
                AutomationReply::json({{QStringLiteral("value"),
                                        field.item ? field.item->property("text").toString() : QString()}}));
        });
}

void ScreenActions::back(const AutomationAnswer &answer) {
    // Going back is sent as the Alt+Left shortcut, and the pages in the answer are read after it.
    parts_.input->keyClick(Qt::Key_Left, Qt::AltModifier);
    answer(AutomationReply::json({{QStringLiteral("pages"), parts_.watcher->pages()}}));
}

// What the recorder and pick mode name at a point of the screen.
void ScreenActions::locatorAt(const RequestMembers &members, const AutomationAnswer &answer) {
    const double x = *members.number(QStringLiteral("x"));
    const double y = *members.number(QStringLiteral("y"));
    // The answer may come later, so x and y are captured by value for the message.
    parts_.locators->find(QPointF(x, y), [answer, x, y](std::optional<FoundLocator> found) {
        answer(found ? AutomationReply::json(found->toJson())
                     : AutomationReply::error(404, QStringLiteral("Nothing is at %1, %2.").arg(x).arg(y)));
    });
}
