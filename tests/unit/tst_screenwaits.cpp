// An action on an element through the endpoint's router, without HTTP, on a device screen: a target
// that keeps moving past timeoutMs answers 409 with the still-moving text; one at rest is tapped.
#include "../support/TestApplication.h"
#include "app/automation/AutomationRouter.h"
#include "app/automation/HeldRequests.h"
#include "app/automation/InputSynthesizer.h"
#include "app/automation/ScreenActions.h"
#include "app/automation/ScreenWaits.h"
#include "app/screens/ScreenReader.h"
#include "platform/device/DeviceProfile.h"
#include "platform/views/DeviceScreen.h"
#include "platform/views/QuickEngine.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtTest>

#include <optional>

class ScreenWaitsTest : public QObject {
    Q_OBJECT

private slots:
    // A glide is told by a `moving` property, on the target or on what holds it; a tap on a target
    // still moving when timeoutMs runs out answers 409, one on a target at rest taps it.
    void aTapWaitsForItsTargetToRest_data() {
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString moving = QStringLiteral(
            "The button named 'Gliding' is on the screen but still moving (a slide or a wheel's "
            "glide).");
        QTest::newRow("the target moves")
            << QByteArray(
                   "Text { text: 'Gliding'; property bool moving: true; MouseArea { anchors.fill: parent } }")
            << 409 << moving;
        QTest::newRow("what holds it moves")
            << QByteArray("Item { property bool moving: true; width: 200; height: 100\n"
                          "Text { text: 'Gliding'; MouseArea { anchors.fill: parent } } }")
            << 409 << moving;
        QTest::newRow("at rest") << QByteArray("Text { text: 'Gliding'; property bool moving: false; "
                                               "MouseArea { anchors.fill: parent } }")
                                 << 200 << QString();
    }
    void aTapWaitsForItsTargetToRest() {
        QFETCH(QByteArray, shown);
        QFETCH(int, status);
        QFETCH(QString, error);
        DeviceScreen screen(DeviceProfile::phone());
        QQmlComponent component(&QuickEngine::engine());
        component.setData("import QtQuick\n" + shown, QUrl());
        const std::unique_ptr<QObject> made(component.create());
        auto *item = qobject_cast<QQuickItem *>(made.get());
        QVERIFY2(item, qPrintable(component.errorString()));
        item->setParentItem(screen.contentItem());

        ScreenReader reader(screen.screenItem());
        InputSynthesizer input(screen.window());
        HeldRequests held;
        ScreenWaits waits(&reader, nullptr, &held);
        ScreenActions actions({&screen, &reader, &input, &waits, &held, nullptr, nullptr});
        AutomationRouter router(&held, [&screen] { return screen.screenSize(); });
        actions.addTo(router);
        std::optional<AutomationReply> reply;
        router.run(QStringLiteral("POST"), QStringLiteral("/tap"), {},
                   R"({"role":"button","name":"Gliding","timeoutMs":100})",
                   [&reply](const AutomationReply &answer) { reply = answer; });
        QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 20000);
        QCOMPARE(reply->status, status);
        QCOMPARE(QJsonDocument::fromJson(reply->body).object().value("error").toString(), error);
    }
};

LUMO_TEST_MAIN(ScreenWaitsTest)
#include "tst_screenwaits.moc"
