// The engine flags that make pages see the simulated device, beside flags a user gives.
#include "core/EngineFlags.h"

#include <QTest>

// Checks the flag string that EngineFlags::withDevice() makes from the flags a user gives. Each
// row of merged_data() is one user string with the blink settings and the touch flag the result
// must or must not hold. merged() picks the blink settings out with blinkSettingsOf() and compares
// whole settings, not parts of the text.
class WebEngineFlagsTest : public QObject {
    Q_OBJECT

    static QByteArrayList blinkSettingsOf(const QByteArray &flags) {
        // Every matching word is collected, not just the first, so that the caller can notice a
        // second --blink-settings.
        QByteArrayList found;
        for (const QByteArray &word : flags.split(' '))
            if (word.startsWith("--blink-settings="))
                found << word.mid(int(qstrlen("--blink-settings=")));
        return found;
    }

private slots:
    void merged_data() {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArrayList>("settingsHeld");
        QTest::addColumn<QByteArrayList>("settingsNotHeld");
        QTest::addColumn<QByteArray>("touchEvents");
        QTest::newRow("none given") << QByteArray()
                                    << QByteArrayList{"primaryPointerType=2", "textAutosizingEnabled=false"}
                                    << QByteArrayList{} << QByteArray("--touch-events=enabled");
        // A setting the device does not set itself must end up in the same comma-separated list as
        // the device's own.
        QTest::newRow("a setting of the user's")
            << QByteArray("--disable-gpu --blink-settings=viewportStyle=1")
            << QByteArrayList{"viewportStyle=1", "availableHoverTypes=1"} << QByteArrayList{}
            << QByteArray("--touch-events=enabled");
        // For a name set by both sides only the user's value may stay: primaryPointerType=4 is
        // held and primaryPointerType=2 is gone.
        QTest::newRow("the user's value wins")
            << QByteArray("--blink-settings=primaryPointerType=4,textAutosizingEnabled=true")
            << QByteArrayList{"primaryPointerType=4", "textAutosizingEnabled=true"}
            << QByteArrayList{"primaryPointerType=2", "textAutosizingEnabled=false"}
            << QByteArray("--touch-events=enabled");
        QTest::newRow("the user's touch events")
            << QByteArray("--touch-events=disabled") << QByteArrayList{"primaryPointerType=2"}
            << QByteArrayList{} << QByteArray("--touch-events=disabled");
    }
    void merged() {
        QFETCH(QByteArray, given);
        QFETCH(QByteArrayList, settingsHeld);
        QFETCH(QByteArrayList, settingsNotHeld);
        QFETCH(QByteArray, touchEvents);
        const QByteArray flags = EngineFlags::withDevice(given);
        const QByteArrayList blink = blinkSettingsOf(flags);
        QCOMPARE(blink.size(), 1); // the engine reads the first one only
        const QByteArrayList settings = blink.first().split(',');
        for (const QByteArray &setting : settingsHeld)
            QVERIFY2(settings.contains(setting), flags.constData());
        for (const QByteArray &setting : settingsNotHeld)
            QVERIFY2(!settings.contains(setting), flags.constData());
        // Counts the name without its value, so an enabled flag added beside the user's disabled
        // one would make 2 and fail.
        QCOMPARE(flags.count("--touch-events"), 1);
        QVERIFY2(flags.contains(touchEvents), flags.constData());
        QVERIFY(flags.contains("--enable-viewport"));
    }
};

QTEST_GUILESS_MAIN(WebEngineFlagsTest)
#include "tst_webengineflags.moc"
