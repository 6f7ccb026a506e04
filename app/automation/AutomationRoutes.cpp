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

constexpr int pendingCheckMs = 30;
constexpr int wheelAttempts = 20;
// Rows one drag turns at most: a longer way is several drags, as a person turns a long wheel.
constexpr int rowsPerDrag = 12;
constexpr int resetLoadTimeoutMs = 20000;

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

AutomationReply badRequest(const QString &sentence) {
    return AutomationReply::error(400, sentence);
}

QJsonObject point(const QPointF &p) {
    return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

// A timeout member: absent gives the default; bounded either way.
std::optional<int> timeoutOf(RequestMembers &members, int fallback) {
    const std::optional<double> given = members.number(QStringLiteral("timeoutMs"));
    if (!members.error().isEmpty())
        return std::nullopt;
    return int(std::clamp(given.value_or(fallback), 0.0, double(AutomationRoutes::maxTimeoutMs)));
}

} // namespace

AutomationRoutes::AutomationRoutes(AppDelegate *delegate, std::optional<int> devtoolsPort)
    : delegate_(delegate), devtoolsPort_(devtoolsPort), watcher_(delegate, &journal_),
      reader_(delegate->window()->window()->contentItem()->findChild<QQuickItem *>(
          QStringLiteral("deviceScreen"))),
      input_(delegate->window()->window()) {
    connect(&journal_, &EventJournal::recorded, this, &AutomationRoutes::checkPending);
    connect(&pendingTimer_, &QTimer::timeout, this, &AutomationRoutes::checkPending);
}

AutomationRoutes::~AutomationRoutes() = default;

const QList<AutomationRoutes::Route> &AutomationRoutes::table() {
    static const QList<Route> routes{
        {QStringLiteral("GET"), QStringLiteral("/status"), {}, &AutomationRoutes::status},
        {QStringLiteral("GET"), QStringLiteral("/screen"), {}, &AutomationRoutes::screen},
        {QStringLiteral("POST"),
         QStringLiteral("/tap"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("role"), QStringLiteral("x"),
          QStringLiteral("y")},
         &AutomationRoutes::tap},
        {QStringLiteral("POST"),
         QStringLiteral("/select"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("row")},
         &AutomationRoutes::select},
        {QStringLiteral("POST"),
         QStringLiteral("/type"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("text")},
         &AutomationRoutes::type},
        {QStringLiteral("POST"), QStringLiteral("/back"), {}, &AutomationRoutes::back},
        {QStringLiteral("POST"),
         QStringLiteral("/wait"),
         {QStringLiteral("name"), QStringLiteral("role"), QStringLiteral("text"), QStringLiteral("page"),
          QStringLiteral("gone"), QStringLiteral("timeoutMs")},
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
    };
    return routes;
}

void AutomationRoutes::run(const QString &method, const QString &path, const QUrlQuery &query,
                           const QByteArray &body, AutomationAnswer answer) {
    const Route *route = nullptr;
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
        answer(AutomationReply::error(pathKnown ? 405 : 404,
                                      QStringLiteral("There is no route %1 %2; the routes are %3.")
                                          .arg(method, path, known.join(QStringLiteral(", ")))));
        return;
    }
    QJsonObject object;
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
         {QStringLiteral("devtools"), devtoolsPort_ ? QJsonValue(*devtoolsPort_) : QJsonValue()}}));
}

void AutomationRoutes::screen(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer) {
    QJsonArray elements;
    for (const ScreenElement &element : reader_.read())
        elements.append(element.toJson());
    answer(AutomationReply::json({{QStringLiteral("elements"), elements}}));
}

QString AutomationRoutes::visibleNames(const QList<ScreenElement> &elements) const {
    QStringList names;
    for (const ScreenElement &element : elements)
        if (!element.name.isEmpty())
            names << QStringLiteral("%1 '%2'").arg(element.role, element.name.left(60));
    return names.isEmpty() ? QStringLiteral("nothing with a name") : names.join(QStringLiteral(", "));
}

std::optional<ScreenElement> AutomationRoutes::find(RequestMembers &members, const QString &wantedRole,
                                                    AutomationReply *error) {
    const std::optional<QString> id = members.text(QStringLiteral("id"));
    const std::optional<QString> name = members.text(QStringLiteral("name"));
    const std::optional<QString> role =
        members.has(QStringLiteral("role")) ? members.text(QStringLiteral("role")) : std::optional<QString>();
    if (!members.error().isEmpty()) {
        *error = badRequest(members.error());
        return std::nullopt;
    }
    if (!id && !name) {
        *error = badRequest(QStringLiteral("Name the element: give its id, its name, or its role and name."));
        return std::nullopt;
    }
    const QList<ScreenElement> elements = reader_.read();
    for (const ScreenElement &element : elements) {
        const bool matches = id ? element.id == *id
                                : element.name == *name && (!role || element.role == *role) &&
                                      (wantedRole.isEmpty() || element.role == wantedRole);
        if (matches)
            return element;
    }
    const QString wanted =
        id ? QStringLiteral("id '%1'").arg(*id)
           : QStringLiteral("%1 named '%2'")
                 .arg(role.value_or(wantedRole.isEmpty() ? QStringLiteral("element") : wantedRole), *name);
    *error = AutomationReply::error(
        404, QStringLiteral("No %1 is on the screen; it shows %2.").arg(wanted, visibleNames(elements)));
    return std::nullopt;
}

QPointF AutomationRoutes::scenePoint(const QPointF &screenPoint) const {
    const QQuickItem *screen =
        delegate_->window()->window()->contentItem()->findChild<QQuickItem *>(QStringLiteral("deviceScreen"));
    return screen ? screen->mapToScene(screenPoint) : screenPoint;
}

void AutomationRoutes::tap(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    if (members.has(QStringLiteral("x")) || members.has(QStringLiteral("y"))) {
        const std::optional<double> x = members.number(QStringLiteral("x"));
        const std::optional<double> y = members.number(QStringLiteral("y"));
        const QSizeF size = delegate_->window()->screenSize();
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
    const std::optional<ScreenElement> element = find(members, QString(), &error);
    if (!element) {
        answer(error);
        return;
    }
    input_.tap(scenePoint(element->rect.center()));
    answer(AutomationReply::json({{QStringLiteral("tapped"), element->toJson()}}));
}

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
    const std::optional<ScreenElement> wheel = find(members, QStringLiteral("wheel"), &error);
    if (!wheel) {
        answer(error);
        return;
    }
    if (wheel->role != QLatin1String("wheel")) {
        answer(badRequest(QStringLiteral("'%1' is a %2, not a wheel.").arg(wheel->name, wheel->role)));
        return;
    }
    const int target = value ? int(wheel->rows.indexOf(*value)) : int(*row);
    if (target < 0 || target >= wheel->rows.size()) {
        answer(AutomationReply::error(
            404, QStringLiteral("The wheel '%1' has no row %2; its rows are %3.")
                     .arg(wheel->name, value ? QStringLiteral("'%1'").arg(*value) : QString::number(*row),
                          wheel->rows.join(QStringLiteral(", ")).left(400))));
        return;
    }
    turnWheel(wheel->item, target, wheelAttempts, answer);
}

// Turns the wheel to the row by dragging it the rows between, slowly so that no flick follows: the
// wheel moves by the distance dragged and settles, so that the panel's own handling of a settled
// wheel runs (days follow months). A wheel already on the row gets a short drag that springs back,
// for the same reason. A drag that rests beside the row is corrected by the next one.
void AutomationRoutes::turnWheel(QPointer<QQuickItem> wheel, int row, int attemptsLeft,
                                 const AutomationAnswer &answer) {
    if (!wheel) {
        answer(AutomationReply::error(409, QStringLiteral("The wheel closed while it was turning.")));
        return;
    }
    const int current = wheel->property("currentIndex").toInt();
    if (attemptsLeft < wheelAttempts && current == row) {
        const QStringList rows = ScreenReader::wheelRows(wheel);
        answer(AutomationReply::json(
            {{QStringLiteral("row"), row}, {QStringLiteral("value"), rows.value(row)}}));
        return;
    }
    if (attemptsLeft == 0) {
        answer(AutomationReply::error(
            409, QStringLiteral("The wheel rests on row %1, not %2.").arg(current).arg(row)));
        return;
    }
    const qreal rowHeight = wheel->height() / std::max(1, wheel->property("visibleItemCount").toInt());
    const QPointF centre = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2));
    if (current == row) {
        const qreal reach = QGuiApplication::styleHints()->startDragDistance() + rowHeight / 3;
        input_.dragAndBack(centre, centre + QPointF(0, reach));
    } else {
        const int rows = std::clamp(current - row, -rowsPerDrag, rowsPerDrag);
        input_.drag(centre, centre + QPointF(0, rows * rowHeight));
    }
    hold([wheel] { return !wheel || !wheel->property("moving").toBool(); },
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
    const std::optional<ScreenElement> field = find(members, QStringLiteral("textField"), &error);
    if (!field) {
        answer(error);
        return;
    }
    if (field->role != QLatin1String("textField")) {
        answer(badRequest(QStringLiteral("'%1' is a %2, not a text field.").arg(field->name, field->role)));
        return;
    }
    input_.tap(scenePoint(field->rect.center()));
    if (field->item)
        field->item->forceActiveFocus();
    input_.type(*text);
    answer(AutomationReply::json(
        {{QStringLiteral("value"), field->item ? field->item->property("text").toString() : QString()}}));
}

void AutomationRoutes::back(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer) {
    input_.keyClick(Qt::Key_Left, Qt::AltModifier);
    answer(AutomationReply::json({{QStringLiteral("pages"), watcher_.pages()}}));
}

void AutomationRoutes::wait(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> name = members.text(QStringLiteral("name"));
    const std::optional<QString> role = members.text(QStringLiteral("role"));
    const std::optional<QString> text = members.text(QStringLiteral("text"));
    const std::optional<QString> page = members.text(QStringLiteral("page"));
    const bool gone = members.flag(QStringLiteral("gone")).value_or(false);
    const std::optional<int> timeout = timeoutOf(members, defaultTimeoutMs);
    if (!members.error().isEmpty() || !timeout) {
        answer(badRequest(members.error()));
        return;
    }
    if (!name && !role && !text && !page) {
        answer(badRequest(QStringLiteral("Give what to wait for: name, role, text or page.")));
        return;
    }
    const QRegularExpression pageExpression(page.value_or(QString()));
    if (!pageExpression.isValid()) {
        answer(badRequest(
            QStringLiteral("page is not a valid regular expression: %1.").arg(pageExpression.errorString())));
        return;
    }
    auto holds = [=, this] {
        bool present = false;
        if (page) {
            const QJsonArray pages = watcher_.pages();
            present = !pages.isEmpty() &&
                      pageExpression.match(pages.last().toObject().value(QStringLiteral("url")).toString())
                          .hasMatch();
        } else {
            for (const ScreenElement &element : reader_.read())
                present =
                    present || ((!name || element.name == *name) && (!role || element.role == *role) &&
                                (!text || element.text.contains(*text) || element.name.contains(*text)));
        }
        return present != gone;
    };
    const QString wanted = page ? QStringLiteral("the top page to match '%1'").arg(*page)
                                : QStringLiteral("%1%2%3 to %4")
                                      .arg(role ? *role + QLatin1Char(' ') : QString(),
                                           name ? QStringLiteral("'%1'").arg(*name) : QString(),
                                           text ? QStringLiteral(" with text '%1'").arg(*text) : QString(),
                                           gone ? QStringLiteral("go") : QStringLiteral("show"));
    hold(
        holds,
        [this, answer, wanted, timeout = *timeout](bool timedOut) {
            if (!timedOut) {
                answer(AutomationReply::json({{QStringLiteral("ok"), true}}));
                return;
            }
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

void AutomationRoutes::screenshot(RequestMembers &, const QUrlQuery &, const AutomationAnswer &answer) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!delegate_->window()->grab().save(&buffer, "PNG")) {
        answer(AutomationReply::error(500, QStringLiteral("The screen could not be grabbed.")));
        return;
    }
    answer({200, png, "image/png"});
}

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
    if (off.value_or(false) && !latitude && !longitude) {
        LocationServices::setSourceFactory(LocationServices::switchedOff());
        answer(AutomationReply::json({{QStringLiteral("location"), QStringLiteral("off")}}));
        return;
    }
    const QGeoCoordinate coordinate(latitude.value_or(1000), longitude.value_or(1000));
    if (!latitude || !longitude || !coordinate.isValid()) {
        answer(badRequest(
            QStringLiteral("Give latitude (-90 to 90) and longitude (-180 to 180), or off: true.")));
        return;
    }
    LocationServices::setSourceFactory(LocationServices::fixedSource(coordinate));
    answer(AutomationReply::json({{QStringLiteral("latitude"), coordinate.latitude()},
                                  {QStringLiteral("longitude"), coordinate.longitude()}}));
}

void AutomationRoutes::camera(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> path = members.text(QStringLiteral("path"));
    const std::optional<bool> none = members.flag(QStringLiteral("none"));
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
    const QJsonValue object = members.value(QStringLiteral("object"));
    NotificationCenter::defaultCenter().post(*name, object.isUndefined() ? QVariant() : object.toVariant(),
                                             data ? std::optional<QVariantMap>(data->toVariantMap())
                                                  : std::nullopt);
    journal_.record(QStringLiteral("broadcast"),
                    {{QStringLiteral("name"), *name},
                     {QStringLiteral("object"), object.isUndefined() ? QJsonValue() : object},
                     {QStringLiteral("data"), data ? QJsonValue(*data) : QJsonValue()}});
    answer(AutomationReply::json({{QStringLiteral("posted"), *name}}));
}

// Screens laid over the whole device screen by an owner of their own (sheets, alerts, menus) stay
// when the pages go; their owners are ended with them. Screens that view controllers present end
// with their controllers.
void AutomationRoutes::closeScreensAndPages() {
    DeviceScreen *screen = delegate_->window();
    QQuickItem *layer =
        screen->window()->contentItem()->findChild<QQuickItem *>(QStringLiteral("screenContent"));
    if (!layer)
        return;
    for (QQuickItem *item : layer->childItems()) {
        QObject *owner = item->parent();
        if (owner && owner != layer && !qobject_cast<QQuickItem *>(owner) &&
            !owner->inherits("ViewController"))
            owner->deleteLater();
    }
}

void AutomationRoutes::reset(RequestMembers &members, const QUrlQuery &, const AutomationAnswer &answer) {
    const std::optional<QString> home = members.text(QStringLiteral("home"));
    if (!members.error().isEmpty()) {
        answer(badRequest(members.error()));
        return;
    }
    std::unique_ptr<QTemporaryDir> fresh;
    if (!home) {
        fresh = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumo-home-XXXXXX"));
        if (!fresh->isValid()) {
            answer(AutomationReply::error(
                500, QStringLiteral("No fresh home could be made: %1.").arg(fresh->errorString())));
            return;
        }
    }
    const QString homeDir = home ? *home : fresh->path();
    if (!ApplicationFolders::setHomeDir(homeDir)) {
        answer(badRequest(QStringLiteral("The home %1 cannot be made.").arg(homeDir)));
        return;
    }
    freshHome_ = std::move(fresh);
    closeScreensAndPages();
    delegate_->launchApp();
    watcher_.followPageController();
    journal_.record(QStringLiteral("reset"), {{QStringLiteral("home"), homeDir}});
    LumoCoreViewController *controller = delegate_->pageController();
    LumoViewController *first = controller ? controller->getCurrentVC() : nullptr;
    WebView *view = first ? first->webView() : nullptr;
    auto loaded = std::make_shared<bool>(view == nullptr);
    if (view)
        connect(
            view, &WebView::loadFinished, this, [loaded] { *loaded = true; }, Qt::SingleShotConnection);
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

bool AutomationRoutes::mayHold(const QString &path) {
    static const QStringList holding{QStringLiteral("/select"), QStringLiteral("/wait"),
                                     QStringLiteral("/events"), QStringLiteral("/reset")};
    return holding.contains(path);
}

void AutomationRoutes::hold(std::function<bool()> holds, std::function<void(bool)> finish, int timeoutMs) {
    if (holds()) {
        finish(false);
        return;
    }
    pending_.push_back({std::move(holds), std::move(finish), now() + timeoutMs});
    if (!pendingTimer_.isActive())
        pendingTimer_.start(pendingCheckMs);
}

void AutomationRoutes::checkPending() {
    const qint64 time = now();
    // Finishing may start new holds: take the ready ones out first.
    std::list<std::pair<Pending, bool>> ready;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->holds() || time >= it->deadline) {
            const bool timedOut = time >= it->deadline && !it->holds();
            ready.emplace_back(std::move(*it), timedOut);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (pending_.empty())
        pendingTimer_.stop();
    for (auto &[pending, timedOut] : ready)
        pending.finish(timedOut);
}
