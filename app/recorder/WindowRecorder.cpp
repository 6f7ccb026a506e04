#include "app/recorder/WindowRecorder.h"

#include "app/AppDelegate.h"
#include "app/recorder/NativeLocator.h"
#include "app/recorder/PageLocator.h"
#include "core/Log.h"
#include "core/LumoCoreViewController.h"
#include "core/LumoViewController.h"
#include "core/PageConsoleMessage.h"
#include "core/WebView.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"
#include "platform/views/DeviceScreen.h"
#include "plugins/pickers/WheelItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>

namespace {

// Starts each console line that carries a report; what follows it is the JSON that pageReported
// reads.
const QString pageMark = QStringLiteral("lumo-record ");

bool isTextField(const QQuickItem *item) {
    // Matched by class name because both types are private to Qt Quick; a null item is no text
    // field.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

// The result points into the given list, so it is valid only as long as that list lives unchanged;
// null when neither the item nor a parent is listed.
const ScreenElement *elementHolding(const QList<ScreenElement> &screen, const QQuickItem *item) {
    // The nearest: a wheel, not the panel around it.
    for (const QQuickItem *i = item; i; i = i->parentItem())
        for (const ScreenElement &element : screen)
            if (element.item == i)
                return &element;
    return nullptr;
}

} // namespace

WindowRecorder::WindowRecorder(AppDelegate *delegate, Recorder *recorder)
    : delegate_(delegate), recorder_(recorder), reader_(delegate->window()->screenItem()), finder_(delegate) {
    delegate->window()->window()->installEventFilter(this);
    delegate->window()->setFrameMark(QStringLiteral("REC"));
    shownPageTimer_.setSingleShot(true);
    shownPageTimer_.setInterval(pageShownDelayMs);
    connect(&shownPageTimer_, &QTimer::timeout, this, &WindowRecorder::recordShownPage);
    connect(delegate->window(), &DeviceScreen::orientationChanged, this, [this](bool landscape) {
        add({RecordedStep::Kind::Rotate,
             {},
             {},
             landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")});
    });
    // Reports reach the recorder straight from the page's console, never through the log.
    pageClaim_ = PageConsoleMessage::addClaim(pageMark, [this](const QString &report) {
        QMetaObject::invokeMethod(
            this, [this, report] { pageReported(report); }, Qt::QueuedConnection);
    });
    controller_ = delegate->pageController();
    if (controller_) {
        connect(controller_, &LumoCoreViewController::pageStackChanged, this,
                &WindowRecorder::pageStackChanged);
        if (!controller_->pageStack().isEmpty()) {
            topPage_ = controller_->pageStack().last()->vc.get();
            watchTopView(controller_->pageStack().last()->vc.get());
        }
        // The start page may have begun loading before the script was put into pages.
        if (LumoViewController *top = controller_->getCurrentVC(); top && top->webView())
            top->webView()->evaluateScript(LocatorFinder::pageScript());
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { recorder_->save(); });
    recorder_->save();
    Log::print(QStringLiteral("Recording to %@ (Ctrl+Shift+C checks the element under the pointer)."),
               {recorder_->path()});
}

WindowRecorder::~WindowRecorder() {
    PageConsoleMessage::removeClaim(pageClaim_);
    recorder_->save();
    if (delegate_ && delegate_->window())
        delegate_->window()->setFrameMark({});
}

bool WindowRecorder::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            pressed(mouse->scenePosition());
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            released(mouse->scenePosition());
        break;
    }
    case QEvent::MouseMove:
        pointer_ = screenPoint(static_cast<QMouseEvent *>(event)->scenePosition());
        break;
    case QEvent::Wheel: {
        const QList<ScreenElement> screen = reader_.read();
        const QPointF at = screenPoint(static_cast<QWheelEvent *>(event)->scenePosition());
        if (const ScreenElement *element = NativeLocator::at(screen, at);
            element && element->role == ElementRole::Wheel)
            watchWheel(element->item);
        break;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_C && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
            addCheck();
            return true;
        }
        keyPressed(key);
        break;
    }
    default:
        break;
    }
    return false;
}

QPointF WindowRecorder::screenPoint(const QPointF &scenePoint) const {
    const QQuickItem *screen = delegate_ ? delegate_->window()->screenItem() : nullptr;
    return screen ? screen->mapFromScene(scenePoint) : scenePoint;
}

void WindowRecorder::pressed(const QPointF &scenePoint) {
    // Typing after a press is a new step, from what the field holds then.
    typingField_.clear();
    pressPoint_ = pointer_ = screenPoint(scenePoint);
    screenAtPress_ = reader_.read();
    const ScreenElement *element = NativeLocator::at(screenAtPress_, pressPoint_);
    pressedElement_ = element ? std::optional<ScreenElement>(*element) : std::nullopt;
    if (element && element->role == ElementRole::Wheel)
        watchWheel(element->item);
}

// A press and release in one place is a tap; a drag is a wheel's or a page's own.
void WindowRecorder::released(const QPointF &scenePoint) {
    const QPointF point = screenPoint(scenePoint);
    const bool moved =
        (point - pressPoint_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance();
    if (!pressedElement_ || moved)
        return;
    const ElementRole role = pressedElement_->role;
    // A page reports its own clicks; a wheel its settled row.
    if (role == ElementRole::WebPage || role == ElementRole::Wheel)
        return;
    add({RecordedStep::Kind::Tap,
         NativeLocator::forTap(screenAtPress_, *pressedElement_, pressPoint_),
         {},
         {}});
    pressedElement_.reset();
}

void WindowRecorder::keyPressed(const QKeyEvent *key) {
    if (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) {
        // Returns at once, so the key is not also taken as typing when a text field has the focus.
        add({RecordedStep::Kind::Back, {}, {}, {}});
        return;
    }
    QQuickItem *focus = delegate_ ? delegate_->window()->window()->activeFocusItem() : nullptr;
    // Keys that give no text, such as Shift alone, leave no step.
    if (!isTextField(focus) || key->text().isEmpty())
        return;
    // Differs on the first key after a press or after the focus moved. The text is taken here,
    // before the field handles that key, as the base typedText compares with.
    if (focus != typingField_) {
        typingField_ = focus;
        textBeforeTyping_ = focus->property("text").toString();
    }
    // Read once the field has taken the key.
    QMetaObject::invokeMethod(
        this, [this, field = QPointer<QQuickItem>(focus)] { typedIntoField(field); }, Qt::QueuedConnection);
}

// Runs for each key with the text so far, not the single character: typing "hi" into an empty
// field gives "h", then "hi". The field may have been destroyed while the call was queued.
void WindowRecorder::typedIntoField(QPointer<QQuickItem> field) {
    if (!field)
        return;
    const QList<ScreenElement> screen = reader_.read();
    const ScreenElement *element = elementHolding(screen, field);
    if (!element)
        return;
    add({RecordedStep::Kind::Type, NativeLocator::choose(screen, *element), {}, typedText(field)});
}

// A replay types at the end of what the field holds: text added after what the field held is typed
// alone; an edit inside it is the whole text.
QString WindowRecorder::typedText(const QQuickItem *field) const {
    // If the field held "ab", then "abc" gives "c", but "xab" no longer starts with "ab" and is
    // given whole.
    const QString text = field->property("text").toString();
    return text.startsWith(textBeforeTyping_) ? text.mid(textBeforeTyping_.size()) : text;
}

void WindowRecorder::watchWheel(QQuickItem *wheel) {
    // The element may be the wheel's view around the wheel item.
    auto *item = qobject_cast<WheelItem *>(wheel);
    if (!item && wheel)
        item = wheel->findChild<WheelItem *>();
    // A second connection to the same wheel would record each settled row twice.
    if (!item || watchedWheels_.contains(item))
        return;
    watchedWheels_.insert(item);
    // Forgotten when destroyed, so that a new wheel at the same address is watched too. The
    // pointer serves only as a key here.
    connect(item, &QObject::destroyed, this, [this, item] { watchedWheels_.remove(item); });
    connect(item, &WheelItem::movingChanged, this, [this, item] {
        if (!item->isMoving())
            wheelSettled(item);
    });
}

void WindowRecorder::wheelSettled(QQuickItem *wheel) {
    const QList<ScreenElement> screen = reader_.read();
    const ScreenElement *element = elementHolding(screen, wheel);
    if (!element || element->name.isEmpty()) {
        Log::write(
            QStringLiteral("The recorder cannot name a wheel without a name; its row is not recorded."));
        return;
    }
    add({RecordedStep::Kind::Select,
         {{QStringLiteral("role"), roleName(element->role)}, {QStringLiteral("name"), element->name}},
         {},
         element->value});
}

// A step taken now comes after a page shown a moment ago.
void WindowRecorder::add(const RecordedStep &step) {
    recordShownPage();
    recorder_->add(step);
}

void WindowRecorder::recordShownPage() {
    // Stopped first, since callers other than the timer come here too; clearing the path at the
    // end keeps the page from being recorded twice.
    shownPageTimer_.stop();
    if (shownPage_.isEmpty())
        return;
    // The start page, shown before anything was done, is the launch's to wait for.
    if (!recorder_->steps().isEmpty())
        recorder_->add({RecordedStep::Kind::PageShown, {}, {}, shownPage_});
    shownPage_.clear();
}

void WindowRecorder::pageReported(const QString &message) {
    const QJsonObject report = QJsonDocument::fromJson(message.toUtf8()).object();
    // Input in the page just shown comes after it; input in the page before (the click that
    // left it, reported over another channel) before it.
    if (pagePath(report.value(QStringLiteral("page")).toString()) == shownPage_)
        recordShownPage();
    const QString kind = report.value(QStringLiteral("kind")).toString();
    const QString selector =
        PageLocator::choose(PageTarget::fromJson(report.value(QStringLiteral("target")).toObject()));
    const QString value = report.value(QStringLiteral("value")).toString();
    if (selector.isEmpty())
        return;
    // These go straight to the recorder: add would put the waiting page ahead of a click made in
    // the page before it. A kind not listed here adds nothing.
    if (kind == QLatin1String("click"))
        recorder_->add({RecordedStep::Kind::PageClick, {}, selector, {}});
    else if (kind == QLatin1String("type"))
        recorder_->add({RecordedStep::Kind::PageType, {}, selector, value});
    else if (kind == QLatin1String("choose"))
        recorder_->add({RecordedStep::Kind::PageChoose, {}, selector, value});
}

void WindowRecorder::pageStackChanged() {
    if (!controller_ || controller_->pageStack().isEmpty())
        return;
    const PageInfoPtr top = controller_->pageStack().last();
    // A change below the top page shows nothing new.
    if (top->vc.get() == topPage_)
        return;
    topPage_ = top->vc.get();
    watchTopView(top->vc.get());
    // A page popped shows where it was left (a link followed in it), not where it started.
    const QUrl shown = topView_ ? topView_->url() : QUrl();
    pageShown(shown.isEmpty() || shown.scheme() == QLatin1String("about") ? QUrl(top->url) : shown);
}

// A link followed in the top page is a page shown as much as a push is. The page's web view may
// come after the page.
void WindowRecorder::watchTopView(LumoViewController *page) {
    // One connection serves both cases, the view's loads and the wait for the view, so dropping it
    // here keeps a page that is no longer on top from reporting.
    disconnect(topViewLoads_);
    topView_ = page ? page->webView() : nullptr;
    if (topView_)
        topViewLoads_ = connect(topView_, &WebView::loadStarted, this, &WindowRecorder::pageShown);
    else if (page)
        topViewLoads_ = connect(
            page, &ViewController::viewLoaded, this, [this, page] { watchTopView(page); },
            Qt::SingleShotConnection);
}

void WindowRecorder::pageShown(const QUrl &url) {
    if (url.isEmpty() || url.scheme() == QLatin1String("about"))
        return;
    const QString path = pagePath(url.toString());
    // A different page still waiting is recorded before it is replaced. The same path only
    // restarts the delay, so a push and the load it starts, reported one after the other, become
    // one step.
    if (path != shownPage_)
        recordShownPage();
    shownPage_ = path;
    shownPageTimer_.start();
}

// A page of the application by its path in www/, another by its location; without query or fragment.
QString WindowRecorder::pagePath(const QString &url) const {
    // For example, list/item.html under www/ opened with ?id=3 gives list/item.html. A file
    // outside www/ has a relative path starting with ".." and keeps its full location.
    QUrl location = WwwOrigin::fileLocation(QUrl(url), ApplicationFolders::wwwDir());
    location.setQuery(QString());
    location.setFragment(QString());
    if (location.isLocalFile()) {
        const QString relative = QDir(ApplicationFolders::wwwDir()).relativeFilePath(location.toLocalFile());
        return relative.startsWith(QLatin1String("..")) ? location.toString() : relative;
    }
    return location.scheme().isEmpty() ? location.toString(QUrl::RemoveScheme) : location.toString();
}

void WindowRecorder::addCheck() {
    // The answer comes through a callback, and the step is added only then. A page element is
    // checked by its selector, a native one only if its locator has a name.
    finder_.find(pointer_, [this](std::optional<FoundLocator> found) {
        if (found && found->inPage) {
            add({RecordedStep::Kind::CheckPage, {}, found->checkSelector, found->text});
        } else if (found && found->locator.contains(QStringLiteral("name"))) {
            add({RecordedStep::Kind::CheckScreen, found->locator, {}, found->text});
        } else {
            Log::write(QStringLiteral("Nothing with a name is under the pointer to check."));
            return;
        }
        Log::print(QStringLiteral("Check added: %@ reads \"%@\"."),
                   {found->inPage ? found->checkSelector : found->written(), found->text});
    });
}
