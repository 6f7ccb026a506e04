// Local notices on a private session bus: the Notify call, its delay, and the message bar.
#include "../support/FakePageScreen.h"
#include "../support/QuickItems.h"
#include "../support/TestApplication.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "platform/device/DesktopNotifications.h"
#include "platform/views/StatusBarMessage.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// What a desktop's notification server receives.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as it came in. atMs counts from the last start of clock, which
    // twoNoticesEachOneSecondAfterItsCall does itself before it reads the times.
    struct Received {
        QVariantList arguments;
        qint64 atMs;
    };
    QList<Received> received;
    QElapsedTimer clock;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int expireTimeout) {
        // The arguments keep the order of the Notify signature, and the tests read them by index:
        // 0 application name, 1 replaced id, 3 summary, 4 body, 5 actions, 6 hints, 7 expiry.
        received.append(
            {{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout}, clock.elapsed()});
        // The id is the count after the append, so the first call gets 1. It is never 0, which in
        // this protocol stands for no notification.
        return uint(received.size());
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and this class depends on it:
// the test without a service must come before notificationServerStarts, and the tests that read
// server_.received must come after it. They all share one page, one bus and one server object.
class NotificationTest : public QObject {
    Q_OBJECT

    QProcess bus_;
    NotificationServer server_;
    QStringList log_;
    int logSink_ = 0;
    std::unique_ptr<FakePageScreen> page_;

    StatusBarMessage *messageBar() const { return page_->screen()->statusBarMessage(); }
    QQuickItem *messageText() const {
        return QuickItems::find(page_->screen()->window()->contentItem(),
                                QStringLiteral("statusBarMessageText"));
    }
    // The page's callback data travels as JSON text inside a single hint. Text that cannot be
    // read, or that holds something other than an object, ends as an empty map, so rows expecting
    // no data compare against QVariantMap().
    QVariantMap dataOf(const NotificationServer::Received &notice) const {
        const QString data = notice.arguments.at(6).toMap().value(QStringLiteral("x-lumo-data")).toString();
        return JsonText::read(data).value_or(QVariant()).toMap();
    }
    bool logged(const QString &text) const {
        return std::any_of(log_.begin(), log_.end(),
                           [&](const QString &line) { return line.contains(text); });
    }

private slots:
    void initTestCase() {
        // With --nofork the daemon stays the direct child of bus_, so terminate() reaches it at
        // the end. It prints its address as one line, and trimmed() below takes off the line
        // break.
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address")});
        QVERIFY2(bus_.waitForReadyRead(10000), "dbus-daemon did not start");
        const QByteArray address = bus_.readLine().trimmed();
        // Before the first use of the session bus, which reads the variable once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // The sink goes in before the page opens, so that lines logged while it opens are caught
        // too. It captures this and therefore has to be removed before the test object goes.
        logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) { log_ << line; });
        page_ = FakePageScreen::open();
    }
    void cleanupTestCase() {
        // The page goes first, while the log sink and the bus it may still use are there; the
        // daemon is stopped last.
        page_.reset();
        Log::removeSink(logSink_);
        bus_.terminate();
        bus_.waitForFinished(5000);
    }
    void init() { log_.clear(); }

    void withoutAServiceOnlyOneLineIsLogged() {
        page_->call("Notification", "notify", R"(["Open","nobody listens",false,0,"f","p"])");
        // The line appears only after the notice's delay has passed, so the test waits for it. The
        // count that follows shows that the failure is reported once, and the empty results show
        // that the page gets no answer.
        QTRY_VERIFY_WITH_TIMEOUT(logged("No desktop notification service took the notice"), 10000);
        QCOMPARE(log_.filter(QStringLiteral("notification service")).size(), 1);
        QVERIFY(page_->results().isEmpty());
    }

    void notificationServerStarts() {
        // A named connection of its own makes the server a separate client on the bus, as a real
        // desktop service would be. The connection stays open under that name after the local
        // variable has gone, so the later tests can still reach it.
        QDBusConnection connection = QDBusConnection::connectToBus(
            QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("notification-server"));
        QVERIFY(connection.isConnected());
        // The object is registered before the service name, so that nobody can find the name while
        // there is no object behind it. ExportAllSlots exposes Notify under the interface named in
        // Q_CLASSINFO.
        QVERIFY(
            connection.registerObject(DesktopNotifications::path, &server_, QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(DesktopNotifications::service));
    }

    void noticeArgumentsAndHints_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QVariantMap>("data");
        // The page's arguments are action, body, flag, time, funcName and funcParams. The time
        // reaches the data as disapperTime only when the flag counts as true: with 5 and false the
        // key is absent, with 5 and true it is 5.
        const QVariantMap noFlag{{"funcName", "showOrder"}, {"funcParams", "id=42"}};
        QVariantMap withFlag = noFlag;
        withFlag.insert("disapperTime", 5);
        QTest::newRow("flag false") << R"(["Open","Shipped",false,5,"showOrder","id=42"])"
                                    << "Open"
                                    << "Shipped" << noFlag;
        QTest::newRow("flag true") << R"(["Open","Shipped",true,5,"showOrder","id=42"])"
                                   << "Open"
                                   << "Shipped" << withFlag;
        QTest::newRow("flag number") << R"(["Open","Shipped",2,5,"showOrder","id=42"])"
                                     << "Open"
                                     << "Shipped" << withFlag;
        QTest::newRow("flag zero") << R"(["Open","Shipped",0,5,"showOrder","id=42"])"
                                   << "Open"
                                   << "Shipped" << noFlag;
        // Leading space, sign and zero do not stop the text from counting as true, whereas "no" in
        // the next row counts as false.
        QTest::newRow("flag text yes") << R"(["Open","Shipped"," +0yes",5,"showOrder","id=42"])"
                                       << "Open"
                                       << "Shipped" << withFlag;
        QTest::newRow("flag text no") << R"(["Open","Shipped","no",5,"showOrder","id=42"])"
                                      << "Open"
                                      << "Shipped" << noFlag;
        // The flag is true here, but the null time still adds no disapperTime, and the null
        // funcParams adds no key either. A null body arrives as empty text.
        QTest::newRow("nulls are left out") << R"(["Open",null,true,null,"showOrder",null])"
                                            << "Open"
                                            << "" << QVariantMap{{"funcName", "showOrder"}};
        QTest::newRow("two arguments") << R"(["Open","Hi"])"
                                       << "Open"
                                       << "Hi" << QVariantMap();
        QTest::newRow("none") << R"([])"
                              << ""
                              << "" << QVariantMap();
    }
    void noticeArgumentsAndHints() {
        QFETCH(QString, args);
        QFETCH(QString, action);
        QFETCH(QString, body);
        QFETCH(QVariantMap, data);
        // Every row starts from an empty list and waits for its own notice, so none is left over
        // to be counted in the next row.
        server_.received.clear();
        page_->call("Notification", "notify", args);
        // The server lives on this thread, so the waiting loop must run events both for the delay
        // to pass and for Notify to be delivered.
        QTRY_COMPARE_WITH_TIMEOUT(server_.received.size(), 1, 10000);
        const QVariantList arguments = server_.received.first().arguments;
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("设备 Tests"));
        QCOMPARE(arguments.at(1).toUInt(), 0u);
        QCOMPARE(arguments.at(3).toString(), QStringLiteral("设备 Tests"));
        QCOMPARE(arguments.at(4).toString(), body);
        // The first argument from the page is not the title: it becomes the label of the "default"
        // action, while the application name fills the summary. Without arguments the label is
        // empty, but the pair is still sent.
        QCOMPARE(arguments.at(5).toStringList(), (QStringList{"default", action}));
        QCOMPARE(arguments.at(6).toMap().value("sound-name").toString(),
                 QStringLiteral("message-new-instant"));
        QCOMPARE(dataOf(server_.received.first()), data);
        // In this protocol -1 leaves the time on screen to the server; the page's own time goes
        // only into the data.
        QCOMPARE(arguments.at(7).toInt(), -1);
        QVERIFY(page_->results().isEmpty());
    }

    void twoNoticesEachOneSecondAfterItsCall() {
        server_.received.clear();
        server_.clock.start();
        page_->call("Notification", "notify", R"(["Open","first"])");
        QTest::qWait(300);
        // Taken just before the second call, so the delay is measured per call: a second call at
        // 300 ms may not arrive before 1300 ms. Two arrivals in order also show that the later
        // call neither cancels nor replaces the earlier one.
        const qint64 secondAt = server_.clock.elapsed();
        page_->call("Notification", "notify", R"(["Open","second"])");
        QTRY_COMPARE_WITH_TIMEOUT(server_.received.size(), 2, 10000);
        QCOMPARE(server_.received.at(0).arguments.at(4).toString(), QStringLiteral("first"));
        QCOMPARE(server_.received.at(1).arguments.at(4).toString(), QStringLiteral("second"));
        QVERIFY(server_.received.at(0).atMs >= 1000);
        QVERIFY(server_.received.at(1).atMs - secondAt >= 1000);
    }

    void messageBarShowsTheTextForTwoSeconds() {
        QElapsedTimer clock;
        clock.start();
        page_->call("Notification", "notify", R"(["Open","Your order has shipped."])");
        // Checked without waiting: the bar appears during the call itself, unlike the desktop
        // notice, which comes a second later.
        QVERIFY(messageBar()->isShown());
        QVERIFY(messageText() && messageText()->isVisible());
        QCOMPARE(messageText()->property("text").toString(), QStringLiteral("Your order has shipped."));
        QTRY_VERIFY_WITH_TIMEOUT(!messageBar()->isShown(), 10000);
        QVERIFY(clock.elapsed() >= StatusBarMessage::shownMs);
        QVERIFY(!messageText()->isVisible());
    }

    void aSecondMessageReplacesTheFirstAndGetsItsOwnTime() {
        page_->call("Notification", "notify", R"(["Open","first"])");
        // The pause lets part of the first message's time run out. If its hide still applied, the
        // bar would go about 1000 ms too early by the new clock, and the last check would fail.
        QTest::qWait(1000);
        QElapsedTimer clock;
        clock.start();
        // The body is a number, not text. The bar then shows an empty message, which still
        // replaces "first" and still gets the full time.
        page_->call("Notification", "notify", R"(["Open",7])");
        QCOMPARE(messageBar()->text(), QString());
        QVERIFY(messageBar()->isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!messageBar()->isShown(), 10000);
        QVERIFY(clock.elapsed() >= StatusBarMessage::shownMs);
    }
};

LUMO_TEST_MAIN_FOR_APP(NotificationTest, "device")

#include "tst_notification.moc"
