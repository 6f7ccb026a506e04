// The plugin inventory (each class's service name and actions, registered with the plugin registry)
// is the one list; the places that name plugins for people and pages must agree with it:
// docs/plugins.md, the page typings core/js/lumo.d.ts, the sample application's container.xml and
// the test fixtures' ones.
#include "../support/TestApplication.h"
#include "core/PluginRegistry.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Registered by the test support only; pages of applications never reach it.
const QString testPluginClass = QStringLiteral("LumoTestPlugin");

using ActionsByClass = QHash<QString, QStringList>;
using ClassesByService = QMap<QString, QString>;

QString readSource(const QString &relative) {
    QFile file(QStringLiteral(LUMO_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

ActionsByClass inventoryActions() {
    ActionsByClass actions;
    for (const QString &className : PluginRegistry::instance().classNames())
        if (className != testPluginClass)
            actions.insert(className, PluginRegistry::instance().find(className)->actions);
    return actions;
}

ClassesByService inventoryServices() {
    ClassesByService services;
    for (const QString &className : PluginRegistry::instance().classNames())
        if (className != testPluginClass)
            services.insert(PluginRegistry::instance().find(className)->service, className);
    return services;
}

// Actions by class from a text whose matches open a class (capture 1) or name an action (capture 2).
ActionsByClass actionsByClass(const QRegularExpression &line, const QString &text) {
    ActionsByClass actions;
    QString currentClass;
    for (const QRegularExpressionMatch &match : line.globalMatch(text)) {
        if (!match.captured(1).isEmpty()) {
            currentClass = match.captured(1);
            actions[currentClass];
        } else if (!currentClass.isEmpty()) {
            actions[currentClass] << match.captured(2);
        }
    }
    return actions;
}

// The reference: "## `Class`" opens a class, "### `action`" names an action.
ActionsByClass documentedActions(const QString &text) {
    static const QRegularExpression heading(QStringLiteral("^(?:## `([A-Za-z]+)`|### `([A-Za-z]+)`)"),
                                            QRegularExpression::MultilineOption);
    return actionsByClass(heading, text);
}

// The reference's table of conventional names: "| Service | `Class` |", two pairs to a row.
ClassesByService documentedServices(const QString &text) {
    static const QRegularExpression pair(QStringLiteral("\\| (\\w+) \\| `(\\w+)` \\|"));
    ClassesByService services;
    for (const QRegularExpressionMatch &match : pair.globalMatch(text))
        services.insert(match.captured(1), match.captured(2));
    return services;
}

// The text from a line that begins with "<opening> {" (comments aside) to its closing brace.
QString block(const QString &text, const QString &opening) {
    const QRegularExpression line(QStringLiteral("^\\s*") + QRegularExpression::escape(opening) +
                                      QStringLiteral(" \\{"),
                                  QRegularExpression::MultilineOption);
    const qsizetype start = line.match(text).capturedStart();
    if (start < 0)
        return QString();
    int depth = 0;
    for (qsizetype i = start + opening.size(); i < text.size(); ++i) {
        if (text.at(i) == u'{')
            ++depth;
        else if (text.at(i) == u'}' && --depth == 0)
            return text.mid(start, i - start + 1);
    }
    return QString();
}

// Lumo.Plugins: "interface Class {" opens a class; "name: Answering<" or "name: Silent<" is an action.
ActionsByClass typedActions(const QString &typings) {
    static const QRegularExpression line(
        QStringLiteral("^\\s*(?:interface (\\w+) \\{|(\\w+): (?:Answering|Silent)<)"),
        QRegularExpression::MultilineOption);
    return actionsByClass(line, block(typings, QStringLiteral("namespace Plugins")));
}

// Lumo.Services: "Service: Plugins.Class;".
ClassesByService typedServices(const QString &typings) {
    static const QRegularExpression member(QStringLiteral("(\\w+): Plugins\\.(\\w+);"));
    ClassesByService services;
    for (const QRegularExpressionMatch &match :
         member.globalMatch(block(typings, QStringLiteral("interface Services"))))
        services.insert(match.captured(1), match.captured(2));
    return services;
}

struct ServiceEntry {
    QString service;
    QString className;
    bool startup;
};

QList<ServiceEntry> configuredServices(const QString &relative) {
    QList<ServiceEntry> entries;
    QXmlStreamReader xml(readSource(relative));
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("service"))
            entries.append({xml.attributes().value(QLatin1String("name")).toString(),
                            xml.attributes().value(QLatin1String("class")).toString(),
                            xml.attributes().value(QLatin1String("startup")) == QLatin1String("true")});
        if (xml.isStartElement() && xml.name() != QLatin1String("container"))
            xml.skipCurrentElement();
    }
    return entries;
}

// What one side has that the other lacks, as "Class.action" texts.
QStringList difference(const ActionsByClass &from, const ActionsByClass &other) {
    QStringList missing;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (!other.contains(it.key())) {
            missing << it.key();
            continue;
        }
        for (const QString &action : it.value())
            if (!other.value(it.key()).contains(action))
                missing << it.key() + QLatin1Char('.') + action;
    }
    missing.sort();
    return missing;
}

} // namespace

class PluginReferenceTest : public QObject {
    Q_OBJECT

private slots:
    void theInventoryListsThePlugins() {
        const ActionsByClass actions = inventoryActions();
        QCOMPARE(actions.size(), 16);
        QCOMPARE(actions.value(QStringLiteral("CDVHashmap")),
                 QStringList({"set", "get", "readKeys", "readValues", "readAll", "remove", "clear"}));
        QCOMPARE(inventoryServices().value(QStringLiteral("BroadCast")), QStringLiteral("NativeBroadCast"));
        QCOMPARE(PluginRegistry::instance().find(QStringLiteral("NativeBroadCast"))->start,
                 PluginRegistry::Start::WithEachPage);
    }

    // Each row: a file that names every class, its actions and the service names, and how it is read.
    void everyActionAndServiceAndNoOther_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("typings");
        QTest::newRow("reference") << "docs/plugins.md" << false;
        QTest::newRow("typings") << "core/js/lumo.d.ts" << true;
    }
    void everyActionAndServiceAndNoOther() {
        QFETCH(QString, file);
        QFETCH(bool, typings);
        const QString text = readSource(file);
        QVERIFY2(!text.isEmpty(), qPrintable(file + QStringLiteral(" is missing")));
        const ActionsByClass named = typings ? typedActions(text) : documentedActions(text);
        QCOMPARE(difference(inventoryActions(), named), QStringList());
        QCOMPARE(difference(named, inventoryActions()), QStringList());
        QCOMPARE(typings ? typedServices(text) : documentedServices(text), inventoryServices());
    }

    // The sample maps every class, under its service name, and starts what starts with each page; a
    // fixture may map fewer classes or other names on purpose, but a conventional name always
    // means its own class.
    void configurationsUseTheServiceNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("complete");
        QTest::newRow("sample") << "app/sample/container.xml" << true;
        QTest::newRow("fixture app") << "tests/fixtures/app/container.xml" << false;
        QTest::newRow("fixture device") << "tests/fixtures/device/container.xml" << false;
        QTest::newRow("fixture settings") << "tests/fixtures/plist/settings-app/container.xml" << false;
    }
    void configurationsUseTheServiceNames() {
        QFETCH(QString, file);
        QFETCH(bool, complete);
        const QList<ServiceEntry> entries = configuredServices(file);
        QVERIFY(!entries.isEmpty());
        const ClassesByService services = inventoryServices();
        ClassesByService mapped;
        for (const ServiceEntry &entry : entries) {
            const PluginRegistry::PluginClass *plugin = PluginRegistry::instance().find(entry.className);
            if (plugin)
                QCOMPARE(entry.service, plugin->service);
            if (services.contains(entry.service))
                QCOMPARE(entry.className, services.value(entry.service));
            if (complete && plugin)
                QCOMPARE(entry.startup, plugin->start == PluginRegistry::Start::WithEachPage);
            mapped.insert(entry.service, entry.className);
        }
        if (complete)
            QCOMPARE(mapped, services);
    }

    // The checks themselves: a class or an action on one side only is named.
    void theChecksNameWhatIsMissing() {
        const ActionsByClass documented =
            documentedActions(QStringLiteral("## `CDVHashmap`\n### `set`\n## `CDVPage`\n### `get`\n"));
        QCOMPARE(documented.value(QStringLiteral("CDVHashmap")), QStringList{QStringLiteral("set")});
        const ActionsByClass typed = typedActions(QStringLiteral(
            "namespace Plugins {\n    interface CDVHashmap {\n        set: Answering<[name: string], 'OK'>;\n"
            "        clear: Silent<[o: { a: string }]>;\n    }\n}\n"));
        QCOMPARE(typed.value(QStringLiteral("CDVHashmap")), QStringList({"set", "clear"}));
        QCOMPARE(difference(documented, typed), QStringList{QStringLiteral("CDVPage")});
        QCOMPARE(difference(typed, documented), QStringList{QStringLiteral("CDVHashmap.clear")});
        QCOMPARE(typedServices(QStringLiteral("interface Services {\n    Store: Plugins.CDVHashmap;\n}")),
                 (ClassesByService{{QStringLiteral("Store"), QStringLiteral("CDVHashmap")}}));
    }
};

LUMO_TEST_MAIN(PluginReferenceTest)
#include "tst_plugin_reference.moc"
