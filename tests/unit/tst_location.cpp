// One position fix per call through the bridge, from each kind of source, and the --location values.
#include "../support/FakePageScreen.h"
#include "../support/TestApplication.h"
#include "app/CommandLineOptions.h"
#include "core/Log.h"
#include "platform/device/LocationServices.h"
#include "plugins/device/LocationPlugin.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <variant>

namespace {

// A source that plays a script on each request: fixes and errors, one per event-loop turn.
class ScriptedSource : public QGeoPositionInfoSource {
public:
    using Step = std::variant<QGeoCoordinate, Error>;

    ScriptedSource(QList<Step> steps, QObject *parent)
        : QGeoPositionInfoSource(parent), steps_(std::move(steps)) {}

    // No position is known beforehand, so a fix can come only from a played step.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    // The state stays NoError even after an error step. The code under test has to take the error
    // from the signal.
    Error error() const override { return NoError; }
    void startUpdates() override { requestUpdate(); }
    void stopUpdates() override {}
    void requestUpdate(int = 0) override {
        int delay = 0;
        // Step n fires after n milliseconds, which keeps the script's order, and even step 0 waits
        // until this call has returned. The source is the timers' context, so destroying it
        // cancels the steps still to come.
        for (const Step &step : steps_)
            QTimer::singleShot(delay++, this, [this, step] {
                if (const auto *coordinate = std::get_if<QGeoCoordinate>(&step))
                    emit positionUpdated(QGeoPositionInfo(*coordinate, QDateTime::currentDateTimeUtc()));
                else
                    emit errorOccurred(std::get<Error>(step));
            });
    }

private:
    QList<Step> steps_;
};

// The steps are copied into the factory, which may therefore be called again and plays the script
// from its start. The new source belongs to the parent it is given.
LocationServices::SourceFactory scripted(const QList<ScriptedSource::Step> &steps) {
    return [steps](QObject *parent) -> QGeoPositionInfoSource * { return new ScriptedSource(steps, parent); };
}

// A value that is refused is only warned about here, so a mistake in a test's own data shows in
// its output. The values that ought to be refused are in locationOptionValues().
LocationServices::SourceFactory fromCommandLine(const QString &value) {
    QString error;
    const LocationServices::SourceFactory factory = CommandLineOptions::parseLocation(value, &error);
    if (!error.isEmpty())
        qWarning() << error;
    return factory;
}

// Coordinates travel as texts with six decimals, so 39.9042 is expected as "39.904200". The
// members are in alphabetical order because the whole text is compared.
QString fixText(const QString &latitude, const QString &longitude) {
    return QStringLiteral(R"({"latitude":"%1","locFrom":"native","locType":"gps","longitude":"%2"})")
        .arg(latitude, longitude);
}

// The first element of a result is the callback id of the call it answers. The order of arrival is
// kept.
QVariantList resultsFor(const FakePageScreen &page, const QString &callbackId) {
    QVariantList found;
    for (const QVariant &result : page.results())
        if (result.toList().value(0).toString() == callbackId)
            found << result;
    return found;
}

} // namespace

// The factory type needs this to serve as a column of test data.
Q_DECLARE_METATYPE(LocationServices::SourceFactory)

class LocationTest : public QObject {
    Q_OBJECT

    QStringList log_;

    int logSink_ = 0;

    // The whole line has to match, not a part of it.
    bool logged(const QString &line) const { return log_.contains(line); }

private slots:
    void initTestCase() {
        // The sink writes to this object, so cleanupTestCase() has to remove it by its id before
        // the object goes.
        logSink_ = Log::addSink([this](const Log::Entry &, const QString &line) { log_ << line; });
    }
    // This runs before each data row, so a line logged by an earlier row cannot satisfy logged()
    // in a later one.
    void init() { log_.clear(); }
    void cleanupTestCase() {
        // The factory is shared by the whole process and would otherwise stay as the last test
        // left it.
        LocationServices::setSourceFactory(LocationServices::switchedOff());
        Log::removeSink(logSink_);
    }

    void answersOneFix_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("north-east") << "39.9042,116.4074"
                                    << "39.904200"
                                    << "116.407400";
        QTest::newRow("south-west") << "-33.8688,-151.2093"
                                    << "-33.868800"
                                    << "-151.209300";
        QTest::newRow("NMEA log") << TestApplication::fixturePath(QStringLiteral("device/beijing.nmea"))
                                  << "39.904200"
                                  << "116.407400";
    }
    void answersOneFix() {
        QFETCH(QString, location);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        // The factory is chosen before the page is opened, so the call that follows finds this
        // source.
        LocationServices::setSourceFactory(fromCommandLine(location));
        auto page = FakePageScreen::open();
        const QString id = page->call("Location", "location", "[]");
        QTRY_COMPARE_WITH_TIMEOUT(resultsFor(*page, id).size(), 1, 10000);
        // A fix is answered with 1 and the JSON text, a failure with 9 and the message, as
        // failsWithTheFailureMessage() shows.
        QCOMPARE(resultsFor(*page, id).first(),
                 QVariant(QVariantList{id, 1, fixText(latitude, longitude), 0}));
        QVERIFY(logged(QStringLiteral("纬度:") + latitude));
        QVERIFY(logged(QStringLiteral("经度:") + longitude));
        // The NMEA log goes on with more fixes, which must not reach the page.
        QTest::qWait(1500);
        // All the page's results are counted here, so a stray one under another callback id fails
        // too.
        QCOMPARE(page->results().size(), 1);
    }

    void failsWithTheFailureMessage_data() {
        QTest::addColumn<LocationServices::SourceFactory>("source");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("atOnce");
        // With services off the answer is there when the call returns. The scripted errors come
        // from a timer and need the event loop.
        QTest::newRow("services off") << fromCommandLine("off") << LocationPlugin::failureMessage << true;
        QTest::newRow("access refused")
            << scripted({QGeoPositionInfoSource::AccessError}) << "error:AccessError" << false;
        QTest::newRow("no fix in time")
            << scripted({QGeoPositionInfoSource::UpdateTimeoutError}) << "error:UpdateTimeoutError" << false;
    }
    void failsWithTheFailureMessage() {
        QFETCH(LocationServices::SourceFactory, source);
        QFETCH(QString, logLine);
        QFETCH(bool, atOnce);
        LocationServices::setSourceFactory(source);
        auto page = FakePageScreen::open();
        const QString id = page->call("Location", "location", "[]");
        // No events are processed between the call and this line, so the count tells an answer
        // given within the call from a later one.
        QCOMPARE(resultsFor(*page, id).size(), atOnce ? 1 : 0);
        QTRY_COMPARE(resultsFor(*page, id).size(), 1);
        QCOMPARE(resultsFor(*page, id).first(),
                 QVariant(QVariantList{id, 9, LocationPlugin::failureMessage, 0}));
        QVERIFY(logged(logLine));
    }

    void failureAfterAFixSendsNothingMore() {
        // The fix plays at 0 ms, the error at 1 ms and another fix at 2 ms, so both an error and a
        // fix follow the answer.
        LocationServices::setSourceFactory(
            scripted({QGeoCoordinate(1, 2), QGeoPositionInfoSource::ClosedError, QGeoCoordinate(3, 4)}));
        auto page = FakePageScreen::open();
        const QString id = page->call("Location", "location", "[]");
        QTRY_COMPARE(page->results().size(), 1);
        // This leaves ample time for the two later steps, which would otherwise go unnoticed.
        QTest::qWait(100);
        QCOMPARE(page->results(),
                 QVariantList{QVariant(QVariantList{id, 1, fixText("1.000000", "2.000000"), 0})});
        // The late error is not even logged, so it is ignored and not merely kept from the page.
        QVERIFY(!logged(QStringLiteral("error:ClosedError")));
    }

    void aSecondCallReplacesTheFirst() {
        LocationServices::setSourceFactory(fromCommandLine("10,20"));
        auto page = FakePageScreen::open();
        const QString first = page->call("Location", "location", "[]");
        // The second call comes before any event is processed, so the first is still waiting. It
        // is dropped without an answer: its callback gets neither a fix nor a failure.
        const QString second = page->call("Location", "location", "[]");
        QTRY_COMPARE(resultsFor(*page, second).size(), 1);
        QTest::qWait(100);
        QCOMPARE(resultsFor(*page, first).size(), 0);
        QCOMPARE(page->results().size(), 1);
    }

    void pagesAreAnsweredIndependently() {
        LocationServices::setSourceFactory(fromCommandLine("10,20"));
        auto one = FakePageScreen::open();
        auto other = FakePageScreen::open();
        const QString oneId = one->call("Location", "location", "[]");
        const QString otherId = other->call("Location", "location", "[]");
        // The pages number their calls separately, so both ids are the same. The id cannot tell
        // the pages apart, and a request replaced across pages, as happens within one, would leave
        // a page without its result.
        QCOMPARE(oneId, otherId);
        QTRY_COMPARE(one->results().size(), 1);
        QTRY_COMPARE(other->results().size(), 1);
        QCOMPARE(one->results(), other->results());
    }

    void locationOptionValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("off") << "off" << true;
        QTest::newRow("position") << "-33.8688,151.2093" << true;
        // The limits themselves are allowed: 90 for latitude and -180 for longitude.
        QTest::newRow("edges") << "90,-180" << true;
        QTest::newRow("NMEA file") << TestApplication::fixturePath(QStringLiteral("device/beijing.nmea"))
                                   << true;
        QTest::newRow("latitude beyond 90") << "91,0" << false;
        QTest::newRow("longitude beyond 180") << "0,180.5" << false;
        QTest::newRow("words") << "abc" << false;
        QTest::newRow("one number") << "45" << false;
        QTest::newRow("missing file") << "/nonexistent/track.nmea" << false;
        // The path exists but is no file, so testing for existence alone would not refuse it.
        QTest::newRow("folder") << TestApplication::fixturePath(QStringLiteral("device")) << false;
    }
    void locationOptionValues() {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QString error;
        const CommandLineOptions options =
            CommandLineOptions::parse({"lumo-debug", "--location", value}, &error);
        QCOMPARE(error.isEmpty(), valid);
        // "off" also gives a source factory, so an empty one means a refused value and not
        // location services switched off.
        QCOMPARE(bool(options.locationSource), valid);
        // The message has to name both the option and the value it was given.
        if (!valid)
            QVERIFY2(error.contains("--location") && error.contains(value), qPrintable(error));
    }
};

LUMO_TEST_MAIN_FOR_APP(LocationTest, "device")

#include "tst_location.moc"
