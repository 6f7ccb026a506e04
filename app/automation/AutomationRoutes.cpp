/*
 * Serves the automation requests: run finds the route in the table, checks the body and calls a
 * handler, which gets the answer to call. A handler that must wait passes hold a condition and a
 * finish; hold looks at once and otherwise keeps the pair in pending_ with a deadline.
 * checkPending runs on signals from the journal, screens, pages and window and finishes what has
 * come true, while finishPending settles what ran out of time. Elements are found through the
 * screen reader, and points are turned into scene coordinates before real input is sent. Launch
 * settings saved at construction are put back by reset.
 */
#include "app/automation/AutomationRoutes.h"

#include "app/AppDelegate.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/NotificationCenter.h"
#include "core/WebView.h"
#include "platform/camera/CameraSource.h"
#include "platform/device/DeviceProfile.h"
#include "platform/device/LocationServices.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/storage/ApplicationInfo.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/ShownScreens.h"
#include "platform/views/SlideAnimation.h"

#include <QBuffer>
#include <QDateTime>
#include <QGeoCoordinate>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStyleHints>

namespace {

// Drags made before turnWheel gives up. With at most 12 rows a drag, 20 of them cover 240 rows.
constexpr int wheelAttempts = 20;
// Rows one drag turns at most: a longer way is several drags, as a person turns a long wheel.
constexpr int rowsPerDrag = 12;
// Fixed, as the reset request accepts no timeout of its own.
constexpr int resetLoadTimeoutMs = 20000;

AutomationReply badRequest(const QString &sentence) {
    return AutomationReply::error(400, sentence);
}

QJsonObject point(const QPointF &p) {
    return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

// A timeout member: absent gives the default; bounded either way.
std::optional<int> timeoutOf(RequestMembers &members, int fallback) {
    // A missing member and one of the wrong type both come back without a value; the error text
    // tells them apart, and only the wrong type makes the result empty.
    const std::optional<double> given = members.number(QStringLiteral("timeoutMs"));
    if (!members.error().isEmpty())
        return std::nullopt;
    // Out of range is pulled in, not refused: -5 becomes 0, and 1500.7 becomes 1500. A timeout of
    // 0 still gets the first look in hold and the last one when the timer fires.
    return int(std::clamp(given.value_or(fallback), 0.0, double(AutomationRoutes::maxTimeoutMs)));
}

} // namespace

// The last three members save the location source, pictures and orientation in force at this
// moment. They are what a reset returns to, so settings given at launch must be applied before
// this object is made.
AutomationRoutes::AutomationRoutes(AppDelegate *delegate, std::optional<int> devtoolsPort)
    : delegate_(delegate), devtoolsPort_(devtoolsPort), watcher_(delegate, &journal_, devtoolsPort),
      reader_(delegate->window()->window()->contentItem()->findChild<QQuickItem *>(
          QStringLiteral("deviceScreen"))),
      input_(delegate->window()->window()), network_(&journal_), locators_(delegate),
      launchLocation_(LocationServices::sourceFactory()), launchPictures_(CameraSource::shared().pictures()),
      launchLandscape_(delegate->window()->isLandscape()) {
    // Nothing polls. A held request is looked at again when one of these signals arrives, or when
    // isMoving or reset has connected a further one. A new kind of condition needs a signal that
    // leads to checkPending, or it is noticed only at its deadline.
    connect(&journal_, &EventJournal::recorded, this, &AutomationRoutes::checkPending);
    connect(&ShownScreens::instance(), &ShownScreens::changed, this, &AutomationRoutes::checkPending);
    connect(&watcher_, &ApplicationWatcher::pagesChanged, this, &AutomationRoutes::checkPending);
    // Fades and glides that no owner reports still end on an animation step of the window, which
    // only steps while something moves.
    connect(delegate->window()->window(), &QQuickWindow::afterAnimating, this,
            &AutomationRoutes::checkPending);
}

AutomationRoutes::~AutomationRoutes() = default;

// Gives for each route its method, its path, the body members it accepts and its handler. It is
// built once, so pointers to its entries stay valid. The timeoutMs and after of the GET routes are
// missing from the member lists because those handlers read them from the query.
const QList<AutomationRoutes::Route> &AutomationRoutes::table() {
    static const QList<Route> routes{
        {QStringLiteral("GET"), QStringLiteral("/status"), {}, &AutomationRoutes::status},
        {QStringLiteral("GET"), QStringLiteral("/screen"), {}, &AutomationRoutes::screen},
        {QStringLiteral("POST"),
         QStringLiteral("/tap"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("role"), QStringLiteral("x"),
          QStringLiteral("y"), QStringLiteral("timeoutMs")},
         &AutomationRoutes::tap},
        {QStringLiteral("POST"),
         QStringLiteral("/swipe"),
         {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("durationMs")},
         &AutomationRoutes::swipe},
        {QStringLiteral("POST"),
         QStringLiteral("/select"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("row"),
          QStringLiteral("timeoutMs")},
         &AutomationRoutes::select},
        {QStringLiteral("POST"),
         QStringLiteral("/type"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("text"), QStringLiteral("timeoutMs")},
         &AutomationRoutes::type},
        {QStringLiteral("POST"), QStringLiteral("/back"), {}, &AutomationRoutes::back},
        {QStringLiteral("POST"),
         QStringLiteral("/wait"),
         {QStringLiteral("name"), QStringLiteral("role"), QStringLiteral("text"), QStringLiteral("page"),
          QStringLiteral("gone"), QStringLiteral("settled"), QStringLiteral("timeoutMs")},
         &AutomationRoutes::wait},
        {QStringLiteral("GET"), QStringLiteral("/screenshot"), {}, &AutomationRoutes::screenshot},
        {QStringLiteral("GET"), QStringLiteral("/events"), {}, &AutomationRoutes::events},
        {QStringLiteral("POST"),
         QStringLiteral("/location"),
         {QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("off")},
         &AutomationRoutes::location},
        {QStringLiteral("POST"),
         QStringLiteral("/camera"),
         {QStringLiteral("path"), QStringLiteral("none")},
         &AutomationRoutes::camera},
        {QStringLiteral("POST"),
         QStringLiteral("/orientation"),
         {QStringLiteral("orientation")},
         &AutomationRoutes::orientation},
        {QStringLiteral("POST"),
         QStringLiteral("/broadcast"),
         {QStringLiteral("name"), QStringLiteral("object"), QStringLiteral("data")},
         &AutomationRoutes::broadcast},
        {QStringLiteral("POST"),
         QStringLiteral("/reset"),
         {QStringLiteral("home")},
         &AutomationRoutes::reset},
        {QStringLiteral("POST"),
         QStringLiteral("/locatorAt"),
         {QStringLiteral("x"), QStringLiteral("y")},
         &AutomationRoutes::locatorAt},
    };
    return routes;
}

void AutomationRoutes::run(const QString &method, const QString &path, const QUrlQuery &query,
                           const QByteArray &body, AutomationAnswer answer) {
    // The network group has the first say; a true result means that it has taken the request and
    // nothing more is to be done here.
    if (network_.run(method, path, body, answer))
        return;
    const Route *route = nullptr;
    // Separates a wrong method from an unknown path: GET /tap gives 405, GET /nothing gives 404.
    // Both answers list the routes, the network group's included.
    bool pathKnown = false;
    for (const Route &candidate : table()) {
        if (candidate.path != path)
            continue;
        pathKnown = true;
        if (candidate.method == method)
            route = &candidate;
    }
    if (!route) {
        QStringList known;
        for (const Route &candidate : table())
            known << candidate.method + QLatin1Char(' ') + candidate.path;
        known << NetworkRoutes::routeList();
        answer(AutomationReply::error(pathKnown ? 405 : 404,
                                      QStringLiteral("There is no route %1 %2; the routes are %3.")
                                          .arg(method, path, known.join(QStringLiteral(", ")))));
        return;
    }
    QJsonObject object;
    // A blank body is the same as an empty object, so routes without members need no body. Text
    // that parses to something else, such as an array, is refused.
    if (!body.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            answer(badRequest(QStringLiteral("The body must be a JSON object (%1).")
                                  .arg(parseError.error != QJsonParseError::NoError
                                           ? parseError.errorString()
                                           : QStringLiteral("not an object"))));
            return;
        }
        object = document.object();
    }
    RequestMembers members(object, route->members);
    if (!members.error().isEmpty()) {
        answer(badRequest(members.error()));
        return;
    }
    // Refused before it starts, so that nothing it would do happens without being answered.
    if (mayHold(path) && pending_.size() >= size_t(maxPending)) {
        answer(AutomationReply::error(
            503, QStringLiteral("%1 requests are held already; try again when one has been answered.")
                     .arg(maxPending)));
        return;
    }
    (this->*route->handler)(members, query, answer);
}

void AutomationRoutes::status(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer) {
    const QSizeF size = delegate_->window()->screenSize();
    const ApplicationInfo &info = ApplicationInfo::current();
    // The devtools member is null when no port was given, and camera says which kind of source is
    // in use, not whether a picture can be taken from it.
    answer(AutomationReply::json(
        {{QStringLiteral("app"), QJsonObject{{QStringLiteral("name"), info.displayName()},
                                             {QStringLiteral("identifier"), info.bundleIdentifier()},
                                             {QStringLiteral("folder"), ApplicationFolders::appDir()},
                                             {QStringLiteral("home"), ApplicationFolders::homeDir()}}},
         {QStringLiteral("device"), DeviceProfile::current().name},
         {QStringLiteral("screen"),
          QJsonObject{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}}},
         {QStringLiteral("pages"), watcher_.pages()},
         {QStringLiteral("screens"), QJsonArray::fromStringList(watcher_.shownScreens())},
         {QStringLiteral("camera"),
          CameraSource::shared().usesPictures() ? QStringLiteral("pictures") : QStringLiteral("system")},
         {QStringLiteral("devtools"), devtoolsPort_ ? QJsonValue(*devtoolsPort_) : QJsonValue()}}));
}

void AutomationRoutes::screen(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer) {
    QJsonArray elements;
    for (const ScreenElement &element : reader_.read())
        elements.append(element.toJson());
    answer(AutomationReply::json({{QStringLiteral("elements"), elements}}));
}

// Describes the screen in error sentences, such as button 'OK', wheel 'Month', so that a caller
// can see what it might have meant. Elements without a name are left out and long names are cut at
// 60 characters.
QString AutomationRoutes::visibleNames(const QList<ScreenElement> &elements) const {
    QStringList names;
    for (const ScreenElement &element : elements)
        if (!element.name.isEmpty())
            names << QStringLiteral("%1 '%2'").arg(element.role, element.name.left(60));
    return names.isEmpty() ? QStringLiteral("nothing with a name") : names.join(QStringLiteral(", "));
}

// Reads how a request addresses its element. An id or a name is required; a role narrows a name
// but is not enough alone. wantedRole is the role the route itself needs, such as wheel, and is
// empty for a tap.
std::optional<AutomationRoutes::Target>
AutomationRoutes::targetOf(RequestMembers &members, const QString &wantedRole, AutomationReply *error) {
    Target target;
    target.id = members.text(QStringLiteral("id"));
    target.name = members.text(QStringLiteral("name"));
    target.role =
        members.has(QStringLiteral("role")) ? members.text(QStringLiteral("role")) : std::optional<QString>();
    target.wantedRole = wantedRole;
    if (!members.error().isEmpty()) {
        *error = badRequest(members.error());
        return std::nullopt;
    }
    if (!target.id && !target.name) {
        *error = badRequest(QStringLiteral("Name the element: give its id, its name, or its role and name."));
        return std::nullopt;
    }
    return target;
}

// An element is also moving when something it sits in moves, so the item's ancestors are walked up
// to the root. The answer is a snapshot, and callers rely on a signal to ask again.
bool AutomationRoutes::isMoving(QQuickItem *item) {
    if (SlideAnimation::isSliding(item))
        return true;
    for (; item; item = item->parentItem()) {
        // Looked up by name, so that any item with such a signal takes part, whatever its type.
        // The walk is repeated at each check, which is why the connection below is a unique one.
        if (item->metaObject()->indexOfSignal("movingChanged()") < 0)
            continue;
        // Heard again when it comes to rest.
        connect(item, SIGNAL(movingChanged()), this, SLOT(checkPending()), Qt::UniqueConnection);
        // Returning here leaves the ancestors further up unconnected for now. They are reached on
        // the next look, after this item has reported its rest.
        if (item->property("moving").toBool())
            return true;
    }
    return false;
}

// One look at the screen, read afresh. It gives the element when it is present, enabled and still;
// otherwise problem says which of the three failed, with 404 for absent and 409 for the other two.
// Repeated looks overwrite problem, so a timeout reports the latest state.
std::optional<ScreenElement> AutomationRoutes::readyElement(const Target &target, AutomationReply *problem) {
    const QList<ScreenElement> elements = reader_.read();
    // An id decides alone, without regard to name or role, so select and type have to test the
    // role again afterwards. Among elements of equal name and fitting role, the first in reading
    // order is taken.
    const auto named =
        std::find_if(elements.begin(), elements.end(), [&target](const ScreenElement &element) {
            return target.id
                       ? element.id == *target.id
                       : element.name == *target.name && (!target.role || element.role == *target.role) &&
                             (target.wantedRole.isEmpty() || element.role == target.wantedRole);
        });
    // For a name, the sentence uses the role from the request, else the role the route needs, else
    // the word element, as in wheel named 'Month'.
    const QString wanted =
        target.id ? QStringLiteral("id '%1'").arg(*target.id)
                  : QStringLiteral("%1 named '%2'")
                        .arg(target.role.value_or(target.wantedRole.isEmpty() ? QStringLiteral("element")
                                                                              : target.wantedRole),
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

void AutomationRoutes::whenReady(const Target &target, int timeoutMs, const AutomationAnswer &answer,
                                 std::function<void(const ScreenElement &)> act) {
    // Both lambdas outlive this call, so they share these two values: the condition writes them
    // and the finish reads them. The element that act receives is therefore the one from the look
    // that succeeded, not from a second reading that might differ.
    auto ready = std::make_shared<std::optional<ScreenElement>>();
    auto problem = std::make_shared<AutomationReply>();
    hold(
        [this, target, ready, problem] { return (*ready = readyElement(target, problem.get())).has_value(); },
        [ready, problem, answer, act = std::move(act)](bool timedOut) {
            // On a timeout the last problem becomes the answer. Otherwise act runs and has to give
            // the answer itself.
            if (timedOut || !*ready)
                answer(*problem);
            else
                act(**ready);
        },
        timeoutMs);
}

// Requests and element rectangles count points from the corner of the device screen, while input
// goes to the window's scene. mapToScene accounts for the screen item's place and scale in the
// window.
QPointF AutomationRoutes::scenePoint(const QPointF &screenPoint) const {
    const QQuickItem *screen =
        delegate_->window()->window()->contentItem()->findChild<QQuickItem *>(QStringLiteral("deviceScreen"));
    return screen ? screen->mapToScene(screenPoint) : screenPoint;
}

void AutomationRoutes::tap(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    // A point is tapped at once, without waiting for rest, and a name or id given beside it is not
    // looked at.
    if (members.has(QStringLiteral("x")) || members.has(QStringLiteral("y"))) {
        const std::optional<double> x = members.number(QStringLiteral("x"));
        const std::optional<double> y = members.number(QStringLiteral("y"));
        const QSizeF size = delegate_->window()->screenSize();
        // The far edges are outside: on a screen 400 points wide, 399.5 is accepted and 400
        // refused. One coordinate without the other is refused too.
        if (!members.error().isEmpty() || !x || !y || *x < 0 || *y < 0 || *x >= size.width() ||
            *y >= size.height()) {
            answer(badRequest(
                members.error().isEmpty()
                    ? QStringLiteral("x and y must both be numbers on the screen (%1 × %2 points).")
                          .arg(size.width())
                          .arg(size.height())
                    : members.error()));
            return;
        }
        input_.tap(scenePoint(QPointF(*x, *y)));
        answer(AutomationReply::json({{QStringLiteral("tapped"), point(QPointF(*x, *y))}}));
        return;
    }
    AutomationReply error;
    const std::optional<int> timeout = timeoutOf(members, defaultTimeoutMs);
    const std::optional<Target> target = targetOf(members, QString(), &error);
    if (!target || !timeout) {
        answer(target ? badRequest(members.error()) : error);
        return;
    }
    // Aims at the centre of the rectangle from the look that found the element ready. The answer
    // confirms that the tap was sent, not what it led to.
    whenReady(*target, *timeout, answer, [this, answer](const ScreenElement &element) {
        input_.tap(scenePoint(element.rect.center()));
        answer(AutomationReply::json({{QStringLiteral("tapped"), element.toJson()}}));
    });
}

// Accepts an object of exactly x and y, both numbers within the screen, the far edges excluded. A
// missing value or one that is no object converts to an empty object and fails the size test.
std::optional<QPointF> AutomationRoutes::screenPoint(const QJsonValue &value) const {
    const QJsonObject object = value.toObject();
    const QJsonValue x = object.value(QStringLiteral("x"));
    const QJsonValue y = object.value(QStringLiteral("y"));
    const QSizeF size = delegate_->window()->screenSize();
    if (object.size() != 2 || !x.isDouble() || !y.isDouble() || x.toDouble() < 0 || y.toDouble() < 0 ||
        x.toDouble() >= size.width() || y.toDouble() >= size.height())
        return std::nullopt;
    return QPointF(x.toDouble(), y.toDouble());
}

// A finger's swipe from one point of the screen to another, on web content and native screens alike.
void AutomationRoutes::swipe(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<double> duration = members.number(QStringLiteral("durationMs"));
    const std::optional<QPointF> from = screenPoint(members.value(QStringLiteral("from")));
    const std::optional<QPointF> to = screenPoint(members.value(QStringLiteral("to")));
    const QSizeF size = delegate_->window()->screenSize();
    // A missing duration stands as 0 here merely to pass the range test; defaultSwipeMs takes its
    // place when the swipe is made.
    if (!members.error().isEmpty() || !from || !to || duration.value_or(0) < 0 ||
        duration.value_or(0) > maxSwipeMs) {
        answer(
            badRequest(members.error().isEmpty()
                           ? QStringLiteral("from and to must both be {x, y} on the screen (%1 × %2 points), "
                                            "durationMs from 0 to %3.")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(maxSwipeMs)
                           : members.error()));
        return;
    }
    input_.swipe(scenePoint(*from), scenePoint(*to), int(duration.value_or(defaultSwipeMs)));
    answer(
        AutomationReply::json({{QStringLiteral("swiped"), QJsonObject{{QStringLiteral("from"), point(*from)},
                                                                      {QStringLiteral("to"), point(*to)}}}}));
}

// Finds the wheel, works out the index of the row and leaves the turning to turnWheel, which gives
// the answer. When both value and row are given, value decides.
void AutomationRoutes::select(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> value = members.text(QStringLiteral("value"));
    const std::optional<double> row = members.number(QStringLiteral("row"));
    if (!members.error().isEmpty() || (!value && !row)) {
        answer(badRequest(members.error().isEmpty()
                              ? QStringLiteral("Give the row's text as value, or its index as row.")
                              : members.error()));
        return;
    }
    AutomationReply error;
    const std::optional<int> timeout = timeoutOf(members, defaultTimeoutMs);
    const std::optional<Target> target = targetOf(members, QStringLiteral("wheel"), &error);
    if (!target || !timeout) {
        answer(target ? badRequest(members.error()) : error);
        return;
    }
    whenReady(*target, *timeout, answer, [this, answer, value, row](const ScreenElement &wheel) {
        // Needed for a target given by id, since the wheel role passed to targetOf restricts a
        // search by name only.
        if (wheel.role != QLatin1String("wheel")) {
            answer(badRequest(QStringLiteral("'%1' is a %2, not a wheel.").arg(wheel.name, wheel.role)));
            return;
        }
        // An unknown value gives -1 and so fails the same range test as a row that is too high.
        // With rows Jan, Feb, Mar, the value Feb gives 1, and row 3 is answered with 404. A
        // fraction is cut off: 1.7 means row 1.
        const int wanted = value ? int(wheel.rows.indexOf(*value)) : int(*row);
        if (wanted < 0 || wanted >= wheel.rows.size()) {
            answer(AutomationReply::error(
                404, QStringLiteral("The wheel '%1' has no row %2; its rows are %3.")
                         .arg(wheel.name, value ? QStringLiteral("'%1'").arg(*value) : QString::number(*row),
                              wheel.rows.join(QStringLiteral(", ")).left(400))));
            return;
        }
        turnWheel(wheel.item, wanted, wheelAttempts, answer);
    });
}

// Turns the wheel to the row by dragging it the rows between, slowly so that no flick follows: the
// wheel moves by the distance dragged and settles, so that the panel's own handling of a settled
// wheel runs (days follow months). A wheel already on the row gets a short drag that springs back,
// for the same reason. A drag that rests beside the row is corrected by the next one.
void AutomationRoutes::turnWheel(QPointer<QQuickItem> wheel, int row, int attemptsLeft,
                                 const AutomationAnswer &answer) {
    // The panel may be closed during the hold between two drags; the guarded pointer is then null.
    if (!wheel) {
        answer(AutomationReply::error(409, QStringLiteral("The wheel closed while it was turning.")));
        return;
    }
    const int current = wheel->property("currentIndex").toInt();
    // On the first call attemptsLeft equals wheelAttempts, so even a wheel already on its row is
    // dragged once before success can be reported.
    if (attemptsLeft < wheelAttempts && current == row) {
        const QStringList rows = ScreenReader::wheelRows(wheel);
        answer(AutomationReply::json(
            {{QStringLiteral("row"), row}, {QStringLiteral("value"), rows.value(row)}}));
        return;
    }
    // Tested after the row has been compared, so the outcome of the last drag still counts.
    if (attemptsLeft == 0) {
        answer(AutomationReply::error(
            409, QStringLiteral("The wheel rests on row %1, not %2.").arg(current).arg(row)));
        return;
    }
    // The height of one row: a wheel 200 points high that shows 5 rows has rows of 40. The lower
    // bound of 1 keeps the division defined when the property is missing and reads as 0.
    const qreal rowHeight = wheel->height() / std::max(1, wheel->property("visibleItemCount").toInt());
    const QPointF centre = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2));
    if (current == row) {
        // The platform's drag threshold is added so that the movement counts as a drag at all.
        // With a threshold of 10 and rows of 40 points, the reach is about 23 points.
        const qreal reach = QGuiApplication::styleHints()->startDragDistance() + rowHeight / 3;
        input_.dragAndBack(centre, centre + QPointF(0, reach));
    } else {
        // Positive when the wanted row lies above the current one, which takes a drag downwards.
        // From row 30 to row 5 the difference of 25 is cut to 12, so the wheel goes to 18, then 6,
        // then 5.
        const int rows = std::clamp(current - row, -rowsPerDrag, rowsPerDrag);
        input_.drag(centre, centre + QPointF(0, rows * rowHeight));
    }
    // The next step follows whether the wheel came to rest or the time ran out, since turnWheel
    // reads the row anew each time. A destroyed wheel ends the hold early and is reported there.
    // The falling attemptsLeft bounds the chain.
    hold([this, wheel] { return !wheel || !isMoving(wheel); },
         [this, wheel, row, attemptsLeft, answer](bool) { turnWheel(wheel, row, attemptsLeft - 1, answer); },
         defaultTimeoutMs);
}

void AutomationRoutes::type(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> text = members.text(QStringLiteral("text"));
    if (!members.error().isEmpty() || !text) {
        answer(badRequest(members.error().isEmpty() ? QStringLiteral("Give the text to type.")
                                                    : members.error()));
        return;
    }
    AutomationReply error;
    const std::optional<int> timeout = timeoutOf(members, defaultTimeoutMs);
    const std::optional<Target> target = targetOf(members, QStringLiteral("textField"), &error);
    if (!target || !timeout) {
        answer(target ? badRequest(members.error()) : error);
        return;
    }
    whenReady(*target, *timeout, answer, [this, answer, text = *text](const ScreenElement &field) {
        // As with a wheel, a target given by id may turn out to be another kind of element.
        if (field.role != QLatin1String("textField")) {
            answer(badRequest(QStringLiteral("'%1' is a %2, not a text field.").arg(field.name, field.role)));
            return;
        }
        // The tap does what a person would do first; the focus is then forced, so the keys reach
        // this field even when the tap alone did not give it the focus.
        input_.tap(scenePoint(field.rect.center()));
        if (field.item)
            field.item->forceActiveFocus();
        input_.type(text);
        // Read back from the field after typing, so the answer shows what the field now holds,
        // which may differ from the text sent. It is an empty string when the item has gone.
        answer(AutomationReply::json(
            {{QStringLiteral("value"), field.item ? field.item->property("text").toString() : QString()}}));
    });
}

void AutomationRoutes::back(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer) {
    // Goes in as a key press, the same way a user would ask for it. The pages are read straight
    // afterwards, without waiting for anything to come to rest.
    input_.keyClick(Qt::Key_Left, Qt::AltModifier);
    answer(AutomationReply::json({{QStringLiteral("pages"), watcher_.pages()}}));
}

// Holds the request until an element or the top page matches, or, with gone, until nothing does.
// settled asks in addition for a screen at rest; neither flag is enough without something to wait
// for.
void AutomationRoutes::wait(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> name = members.text(QStringLiteral("name"));
    const std::optional<QString> role = members.text(QStringLiteral("role"));
    const std::optional<QString> text = members.text(QStringLiteral("text"));
    const std::optional<QString> page = members.text(QStringLiteral("page"));
    const bool gone = members.flag(QStringLiteral("gone")).value_or(false);
    const bool settled = members.flag(QStringLiteral("settled")).value_or(false);
    const std::optional<int> timeout = timeoutOf(members, defaultTimeoutMs);
    if (!members.error().isEmpty() || !timeout) {
        answer(badRequest(members.error()));
        return;
    }
    if (!name && !role && !text && !page) {
        answer(badRequest(QStringLiteral("Give what to wait for: name, role, text or page.")));
        return;
    }
    // Compiled once, so that a bad pattern is refused straight away instead of failing to match
    // until the timeout. The pattern is not anchored: detail matches any url that contains it.
    const QRegularExpression pageExpression(page.value_or(QString()));
    if (!pageExpression.isValid()) {
        answer(badRequest(
            QStringLiteral("page is not a valid regular expression: %1.").arg(pageExpression.errorString())));
        return;
    }
    // Captures copies, as it is called long after the request's members are gone.
    auto holds = [=, this] {
        bool present = false;
        // With page given, only the url of the top page is compared, and name, role and text play
        // no part. An empty stack counts as no match, which satisfies a wait for gone.
        if (page) {
            const QJsonArray pages = watcher_.pages();
            present = !pages.isEmpty() &&
                      pageExpression.match(pages.last().toObject().value(QStringLiteral("url")).toString())
                          .hasMatch();
        } else {
            // The conditions must be met together by one element; a name on one element and a role
            // on another do not add up. The text may stand in either the element's text or its
            // name.
            for (const ScreenElement &element : reader_.read())
                present =
                    present || ((!name || element.name == *name) && (!role || element.role == *role) &&
                                (!text || element.text.contains(*text) || element.name.contains(*text)));
        }
        // With gone false the match must be present, with gone true it must be absent. Rest is
        // asked about last and only when settled was requested.
        return present != gone && (!settled || isAtRest());
    };
    // Worded now for use on a timeout. Role button and name OK give: button 'OK' to show, or with
    // gone: button 'OK' to go.
    const QString wanted = page
                               ? QStringLiteral("the top page to match '%1'").arg(*page)
                               : QStringLiteral("%1%2%3 to %4")
                                     .arg(role ? *role + QLatin1Char(' ') : QString(),
                                          name ? QStringLiteral("'%1'").arg(*name) : QString(),
                                          text ? QStringLiteral(" with text '%1'").arg(*text) : QString(),
                                          gone ? QStringLiteral("go") : QStringLiteral("show"))
                                     .append(settled ? QStringLiteral(" and the screen to rest") : QString());
    hold(
        holds,
        [this, answer, wanted, timeout = *timeout](bool timedOut) {
            if (!timedOut) {
                answer(AutomationReply::json({{QStringLiteral("ok"), true}}));
                return;
            }
            // Pages and screen are read again here, so the sentence describes the moment of giving
            // up and not the moment of the request.
            const QJsonArray pages = watcher_.pages();
            answer(AutomationReply::error(
                408,
                QStringLiteral("Waited %1 ms for %2; the screen shows %3 and the top page is %4.")
                    .arg(timeout)
                    .arg(wanted, visibleNames(reader_.read()),
                         pages.isEmpty() ? QStringLiteral("none")
                                         : pages.last().toObject().value(QStringLiteral("url")).toString())));
        },
        *timeout);
}

// Two sources have to agree: the native screens that report their own state, and the slides that
// SlideAnimation runs.
bool AutomationRoutes::isAtRest() const {
    return ShownScreens::instance().isAtRest() && !SlideAnimation::isAnySliding();
}

// Taken once nothing on the screen slides, so that pictures of the same screen compare equal.
void AutomationRoutes::screenshot(RequestMembers &, const QUrlQuery &query, const AutomationAnswer &answer) {
    bool timeoutOk = true;
    const QString timeoutText = query.queryItemValue(QStringLiteral("timeoutMs"));
    const int timeout = timeoutText.isEmpty() ? defaultTimeoutMs : timeoutText.toInt(&timeoutOk);
    // Text that is no number clears timeoutOk through toInt; a missing parameter takes the default
    // and leaves it true. A value above maxTimeoutMs is accepted and cut down where hold is
    // called.
    if (!timeoutOk || timeout < 0) {
        answer(badRequest(QStringLiteral("timeoutMs must be a whole number, not negative.")));
        return;
    }
    hold([this] { return isAtRest(); },
         [this, answer, timeout](bool timedOut) {
             if (timedOut) {
                 answer(AutomationReply::error(
                     409, QStringLiteral("The screen did not come to rest within %1 ms: %2 still moving.")
                              .arg(timeout)
                              .arg(SlideAnimation::isAnySliding() ? QStringLiteral("a page or screen is")
                                                                  : QStringLiteral("a native screen is"))));
                 return;
             }
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             // Grabbed inside the finish, directly after the look that found the screen at rest,
             // before control returns to the event loop and another movement can begin.
             if (!delegate_->window()->grab().save(&buffer, "PNG")) {
                 answer(AutomationReply::error(500, QStringLiteral("The screen could not be grabbed.")));
                 return;
             }
             answer({200, png, "image/png"});
         },
         std::min(timeout, maxTimeoutMs));
}

// Gives the journal's events after a sequence number, waiting for one if a timeout is given. A
// caller passes the last of one answer as the after of its next request to go on from there.
void AutomationRoutes::events(RequestMembers &, const QUrlQuery &query, const AutomationAnswer &answer) {
    bool afterOk = true;
    bool timeoutOk = true;
    const QString afterText = query.queryItemValue(QStringLiteral("after"));
    const QString timeoutText = query.queryItemValue(QStringLiteral("timeoutMs"));
    const qint64 after = afterText.isEmpty() ? 0 : afterText.toLongLong(&afterOk);
    const int timeout = timeoutText.isEmpty() ? 0 : timeoutText.toInt(&timeoutOk);
    if (!afterOk || !timeoutOk || timeout < 0) {
        answer(
            badRequest(QStringLiteral("after and timeoutMs must be whole numbers, timeoutMs not negative.")));
        return;
    }
    // With after 12 and 12 as the last number the request is held, and the recording of event 13
    // releases it. Running out of time is no error: the answer then has what the journal holds
    // beyond after, which may be an empty list.
    hold([this, after] { return journal_.lastSeq() > after; },
         [this, after, answer](bool) {
             answer(AutomationReply::json({{QStringLiteral("events"), journal_.after(after)},
                                           {QStringLiteral("last"), journal_.lastSeq()}}));
         },
         std::min(timeout, maxTimeoutMs));
}

void AutomationRoutes::location(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<bool> off = members.flag(QStringLiteral("off"));
    const std::optional<double> latitude = members.number(QStringLiteral("latitude"));
    const std::optional<double> longitude = members.number(QStringLiteral("longitude"));
    if (!members.error().isEmpty()) {
        answer(badRequest(members.error()));
        return;
    }
    // off counts only when no coordinate is given; beside a latitude or longitude it is ignored
    // and the coordinates are judged on their own.
    if (off.value_or(false) && !latitude && !longitude) {
        LocationServices::setSourceFactory(LocationServices::switchedOff());
        answer(AutomationReply::json({{QStringLiteral("location"), QStringLiteral("off")}}));
        return;
    }
    // The 1000 stands for a missing number. It lies outside both ranges, so the coordinate cannot
    // pass as valid with one half absent.
    const QGeoCoordinate coordinate(latitude.value_or(1000), longitude.value_or(1000));
    if (!latitude || !longitude || !coordinate.isValid()) {
        answer(badRequest(
            QStringLiteral("Give latitude (-90 to 90) and longitude (-180 to 180), or off: true.")));
        return;
    }
    // Stays in force until the next location request or a reset, which puts back the source saved
    // at construction.
    LocationServices::setSourceFactory(LocationServices::fixedSource(coordinate));
    answer(AutomationReply::json({{QStringLiteral("latitude"), coordinate.latitude()},
                                  {QStringLiteral("longitude"), coordinate.longitude()}}));
}

void AutomationRoutes::camera(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> path = members.text(QStringLiteral("path"));
    const std::optional<bool> none = members.flag(QStringLiteral("none"));
    // Refuses when both are given and when neither is, since the two sides are then equal. A body
    // with only none: false counts as neither.
    if (!members.error().isEmpty() || path.has_value() == none.value_or(false)) {
        answer(badRequest(members.error().isEmpty()
                              ? QStringLiteral("Give a picture file or folder as path, or none: true.")
                              : members.error()));
        return;
    }
    if (!path) {
        CameraSource::shared().useSystemCamera();
        answer(AutomationReply::json({{QStringLiteral("camera"), QStringLiteral("system")}}));
        return;
    }
    QString error;
    if (!CameraSource::shared().usePictures(*path, &error)) {
        answer(badRequest(error));
        return;
    }
    answer(AutomationReply::json({{QStringLiteral("camera"), *path}}));
}

void AutomationRoutes::orientation(RequestMembers &members, const QUrlQuery &,
                                   const AutomationAnswer &answer) {
    const std::optional<QString> orientation = members.text(QStringLiteral("orientation"));
    if (!members.error().isEmpty() || !orientation ||
        (*orientation != QLatin1String("portrait") && *orientation != QLatin1String("landscape"))) {
        answer(badRequest(members.error().isEmpty()
                              ? QStringLiteral("orientation must be \"portrait\" or \"landscape\".")
                              : members.error()));
        return;
    }
    delegate_->window()->setLandscape(*orientation == QLatin1String("landscape"));
    // Read after the turn, so the answer carries the size that later points are measured against.
    const QSizeF size = delegate_->window()->screenSize();
    answer(AutomationReply::json(
        {{QStringLiteral("orientation"), *orientation},
         {QStringLiteral("screen"),
          QJsonObject{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}}}}));
}

void AutomationRoutes::broadcast(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> name = members.text(QStringLiteral("name"));
    const std::optional<QJsonObject> data = members.object(QStringLiteral("data"));
    if (!members.error().isEmpty() || !name || name->isEmpty()) {
        answer(badRequest(members.error().isEmpty() ? QStringLiteral("Give the notification's name.")
                                                    : members.error()));
        return;
    }
    // Any JSON value may serve as the object. A missing member is undefined, which differs from an
    // explicit null: it is posted as an invalid QVariant.
    const QJsonValue object = members.value(QStringLiteral("object"));
    NotificationCenter::defaultCenter().post(*name, object.isUndefined() ? QVariant() : object.toVariant(),
                                             data ? std::optional<QVariantMap>(data->toVariantMap())
                                                  : std::nullopt);
    // Recorded after the post, so whatever observers write to the journal while it is being
    // delivered has a lower number than the broadcast.
    journal_.record(QStringLiteral("broadcast"),
                    {{QStringLiteral("name"), *name},
                     {QStringLiteral("object"), object.isUndefined() ? QJsonValue() : object},
                     {QStringLiteral("data"), data ? QJsonValue(*data) : QJsonValue()}});
    answer(AutomationReply::json({{QStringLiteral("posted"), *name}}));
}

// Undoes what the orientation, location and camera requests have changed, with the values taken in
// the constructor.
void AutomationRoutes::restoreLaunchSettings() {
    delegate_->window()->setLandscape(launchLandscape_);
    LocationServices::setSourceFactory(launchLocation_);
    CameraSource::shared().restore(launchPictures_);
}

// A new launch in the same process: nothing of the run before stays but the journal's numbering.
void AutomationRoutes::reset(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> home = members.text(QStringLiteral("home"));
    if (!members.error().isEmpty()) {
        answer(badRequest(members.error()));
        return;
    }
    // The home is tested before anything is changed, so a refused reset leaves the running
    // application as it was. A relative path is refused because it would depend on the working
    // directory.
    if (home && (!QDir::isAbsolutePath(*home) || !ApplicationFolders::prepareHomeDir(*home))) {
        answer(badRequest(
            QStringLiteral(
                "The home %1 cannot be used: give an absolute path to a folder that can be written.")
                .arg(*home)));
        return;
    }
    // Stays null when the request names a home. A fresh folder is owned here until it is handed to
    // freshHome_, so an early return deletes it.
    std::unique_ptr<QTemporaryDir> fresh;
    if (!home) {
        fresh = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumo-home-XXXXXX"));
        if (!fresh->isValid() || !ApplicationFolders::prepareHomeDir(fresh->path())) {
            answer(AutomationReply::error(
                500, QStringLiteral("No fresh home could be made: %1.").arg(fresh->errorString())));
            return;
        }
    }
    // The path is copied now because fresh gives up its folder a few lines further down.
    const QString homeDir = home ? *home : fresh->path();
    // The order matters from here on. The screens of the old run are closed first; settings and
    // home are in place before launchApp, which starts with them; and the watcher moves to the new
    // page controller only once the launch has made it.
    ShownScreens::instance().closeAll();
    restoreLaunchSettings();
    ApplicationFolders::setHomeDir(homeDir);
    // Assigning deletes the temporary home of an earlier reset, which is why the new home is set
    // first. With a home named in the request, fresh is null and the earlier folder goes all the
    // same.
    freshHome_ = std::move(fresh);
    network_.reset();
    delegate_->launchApp();
    watcher_.followPageController();
    // Clients read what happens after the reset event: the launch's own start is part of it.
    journal_.forget();
    journal_.record(QStringLiteral("reset"), {{QStringLiteral("home"), homeDir}});
    LumoCoreViewController *controller = delegate_->pageController();
    LumoViewController *first = controller ? controller->getCurrentVC() : nullptr;
    WebView *view = first ? first->webView() : nullptr;
    // True from the start when there is no web view to wait for, so hold answers straight away. It
    // is shared because the signal's lambda and the held condition both outlive this call.
    auto loaded = std::make_shared<bool>(view == nullptr);
    if (view)
        connect(
            view, &WebView::loadFinished, this,
            [this, loaded] {
                *loaded = true;
                // Setting the flag sends no signal of its own, and a check set off by the
                // watcher's handling of the same load may have run before the flag was set.
                checkPending();
            },
            Qt::SingleShotConnection);
    hold([loaded] { return *loaded; },
         [this, answer, homeDir](bool timedOut) {
             if (timedOut) {
                 answer(AutomationReply::error(
                     504, QStringLiteral("The start page did not load after the reset.")));
                 return;
             }
             answer(AutomationReply::json(
                 {{QStringLiteral("home"), homeDir}, {QStringLiteral("pages"), watcher_.pages()}}));
         },
         resetLoadTimeoutMs);
}

// Names the routes whose handlers call hold. A handler that begins to use hold has to be added
// here, or its requests escape the limit in run.
bool AutomationRoutes::mayHold(const QString &path) {
    static const QStringList holding{QStringLiteral("/tap"),       QStringLiteral("/select"),
                                     QStringLiteral("/type"),      QStringLiteral("/wait"),
                                     QStringLiteral("/events"),    QStringLiteral("/reset"),
                                     QStringLiteral("/screenshot")};
    return holding.contains(path);
}

// Calls finish exactly once for a request that is let run its course: at once with false when the
// condition is true already, otherwise from checkPending or finishPending. Since finish may run
// before hold returns, callers do nothing after it that depends on still waiting.
void AutomationRoutes::hold(std::function<bool()> holds, std::function<void(bool)> finish, int timeoutMs) {
    if (holds()) {
        finish(false);
        return;
    }
    pending_.push_back({std::move(holds), std::move(finish), std::make_unique<QTimer>()});
    // The address serves as the entry's identity in the timer's lambda. That works because
    // pending_ is a linked list, whose elements keep their addresses while others come and go.
    Pending *pending = &pending_.back();
    pending->deadline->setSingleShot(true);
    connect(pending->deadline.get(), &QTimer::timeout, this, [this, pending] { finishPending(pending); });
    pending->deadline->start(timeoutMs);
}

// Its time ran out: one last look, then the answer.
void AutomationRoutes::finishPending(Pending *pending) {
    // The pointer is compared, not followed, as the entry may have been finished and removed
    // already; then there is nothing to do.
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [pending](const Pending &candidate) { return &candidate == pending; });
    if (it == pending_.end())
        return;
    // Taken out of the list before the two functions run, because finish may start a new hold or
    // cause a check that would otherwise find this entry again.
    Pending expired = std::move(*it);
    pending_.erase(it);
    // The timer is the one calling: it goes once it has returned.
    expired.deadline.release()->deleteLater();
    // A condition that has become true without any signal still counts as success: finish gets
    // false for timed out.
    const bool holds = expired.holds();
    expired.finish(!holds);
}

void AutomationRoutes::checkPending() {
    // Finishing may start new holds: take the ready ones out first.
    std::list<Pending> ready;
    // The iterator moves on before its node is spliced away, so the walk continues in pending_.
    // Conditions should only look: one that brought about another check from inside this loop
    // could take out entries it is standing on.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->holds())
            ready.splice(ready.end(), pending_, it++);
        else
            ++it;
    }
    // The entries are no longer in pending_, so a nested check cannot finish them twice. Their
    // timers are stopped first and destroyed along with ready at the end.
    for (Pending &pending : ready) {
        pending.deadline->stop();
        pending.finish(false);
    }
}

// What the recorder and pick mode name at a point of the screen.
void AutomationRoutes::locatorAt(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<double> x = members.number(QStringLiteral("x"));
    const std::optional<double> y = members.number(QStringLiteral("y"));
    if (!members.error().isEmpty() || !x || !y) {
        answer(badRequest(members.error().isEmpty() ? QStringLiteral("Give the point as x and y in points.")
                                                    : members.error()));
        return;
    }
    // The finder replies through a callback, so the coordinates are copied for the sentence that
    // says nothing was found.
    locators_.find(QPointF(*x, *y), [answer, x = *x, y = *y](std::optional<FoundLocator> found) {
        answer(found ? AutomationReply::json(found->toJson())
                     : AutomationReply::error(404, QStringLiteral("Nothing is at %1, %2.").arg(x).arg(y)));
    });
}
