// docs/plugins.md documents every action of every plugin class the container registers, so the
// reference cannot fall behind the code.
#include "../support/TestApplication.h"
#include "core/PluginCommand.h"
#include "core/PluginRegistry.h"

#include <QMetaMethod>
#include <QRegularExpression>

namespace {

// Registered by the test support only; pages of applications never reach it.
const QString testPluginClass = QStringLiteral("LumoTestPlugin");

// What the bridge routes to: every invokable operation or slot taking one PluginCommand.
QStringList declaredActions(const QMetaObject *type) {
    QStringList actions;
    for (int index = 0; index < type->methodCount(); ++index) {
        const QMetaMethod method = type->method(index);
        if ((method.methodType() == QMetaMethod::Method || method.methodType() == QMetaMethod::Slot) &&
            method.parameterCount() == 1 &&
            method.parameterMetaType(0) == QMetaType::fromType<PluginCommand>())
            actions << QString::fromUtf8(method.name());
    }
    return actions;
}

// The reference's actions by class: "## `Class`" opens a class, "### `action`" names an action.
QHash<QString, QStringList> documentedActions(const QString &text) {
    static const QRegularExpression heading(QStringLiteral("^(##|###) `([A-Za-z]+)`"),
                                            QRegularExpression::MultilineOption);
    QHash<QString, QStringList> actions;
    QString currentClass;
    for (const QRegularExpressionMatch &match : heading.globalMatch(text)) {
        if (match.captured(1) == QLatin1String("##")) {
            currentClass = match.captured(2);
            actions[currentClass];
        } else if (!currentClass.isEmpty()) {
            actions[currentClass] << match.captured(2);
        }
    }
    return actions;
}

} // namespace

class PluginReferenceTest : public QObject {
    Q_OBJECT

private slots:
    void everyDeclaredActionIsDocumented() {
        QFile file(QStringLiteral(LUMO_SOURCE_DIR "/docs/plugins.md"));
        QVERIFY2(file.open(QIODevice::ReadOnly), "docs/plugins.md is missing");
        const QHash<QString, QStringList> documented = documentedActions(QString::fromUtf8(file.readAll()));

        QStringList missing;
        const QStringList classes = PluginRegistry::instance().classNames();
        QVERIFY(classes.contains(QStringLiteral("CDVPage")));
        for (const QString &className : classes) {
            if (className == testPluginClass)
                continue;
            if (!documented.contains(className)) {
                missing << className + QStringLiteral(" (no section \"## `") + className +
                               QStringLiteral("`\")");
                continue;
            }
            for (const QString &action : declaredActions(PluginRegistry::instance().type(className)))
                if (!documented.value(className).contains(action))
                    missing << className + QLatin1Char('.') + action;
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("Not in docs/plugins.md: ") + missing.join(", ")));
    }

    // The check itself: a class's actions are found, and one left out of a reference is noticed.
    void theCheckSeesActionsAndGaps() {
        const QMetaObject *hashmap = PluginRegistry::instance().type(QStringLiteral("CDVHashmap"));
        QVERIFY(hashmap);
        QStringList actions = declaredActions(hashmap);
        actions.sort();
        QCOMPARE(actions,
                 QStringList({"clear", "get", "readAll", "readKeys", "readValues", "remove", "set"}));
        const auto partial =
            documentedActions(QStringLiteral("## `CDVHashmap`\n### `set`\n## `CDVPage`\n### `get`\n"));
        QCOMPARE(partial.value(QStringLiteral("CDVHashmap")), QStringList{QStringLiteral("set")});
    }
};

LUMO_TEST_MAIN(PluginReferenceTest)
#include "tst_plugin_reference.moc"
