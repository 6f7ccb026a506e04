// What reads the screen learns from Qt Quick items without naming their classes: the Qt Quick type
// an item is, types made from it in QML included; what it shows; and what a QML view says of itself
// through the attached Described.
#include <QtTest>

#include "platform/views/DescribedView.h"
#include "platform/views/QuickEngine.h"
#include "platform/views/QuickTypes.h"

#include <QQmlComponent>
#include <QQuickItem>

#include <memory>

namespace {

// Builds a root item from QML held in memory, on the engine that the whole program of tests
// shares. The caller owns the item, and its QML children go with it. A null result means the QML
// did not compile or its root is not an item, so tests check the result before using it.
std::unique_ptr<QQuickItem> make(const QByteArray &qml) {
    QQmlComponent component(&QuickEngine::engine());
    component.setData(qml, QUrl());
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
    if (!item)
        qWarning().noquote() << component.errorString();
    return item;
}

} // namespace

// Qt Test runs each test slot once per row of its _data slot. Every item is held by a local
// unique_ptr, so none outlives its test and the shared engine can be ended after the last one.
class QuickTypesTest : public QObject {
    Q_OBJECT

private slots:
    void knowsTheTypeAnItemIsMadeFrom_data() {
        // Column names and types are matched with QFETCH only at run time, so a rename here has to
        // be made in the test slot too.
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QuickTypes::Kind>("kind");
        QTest::newRow("text") << QByteArray("import QtQuick\nText {}") << QuickTypes::Kind::Text;
        // Declaring a property or function gives the object a meta-object of its own, derived from
        // that of Text. Comparing the item's own class name would miss it, so this row needs the
        // base types to be looked at.
        QTest::newRow("text with properties of its own")
            << QByteArray("import QtQuick\nText { property int extra: 1; function f() {} }")
            << QuickTypes::Kind::Text;
        QTest::newRow("label") << QByteArray("import QtQuick.Controls\nLabel {}") << QuickTypes::Kind::Text;
        QTest::newRow("text input") << QByteArray("import QtQuick\nTextInput {}")
                                    << QuickTypes::Kind::TextInput;
        // A TextField is a TextInput with more added by Qt Quick Controls, so the kind is that of
        // its base.
        QTest::newRow("text field") << QByteArray("import QtQuick.Controls\nTextField {}")
                                    << QuickTypes::Kind::TextInput;
        QTest::newRow("text edit") << QByteArray("import QtQuick\nTextEdit {}") << QuickTypes::Kind::TextEdit;
        QTest::newRow("mouse area") << QByteArray("import QtQuick\nMouseArea {}")
                                    << QuickTypes::Kind::MouseArea;
        QTest::newRow("rectangle") << QByteArray("import QtQuick\nRectangle {}")
                                   << QuickTypes::Kind::Rectangle;
        // Item and Image are valid items of no kind listed above: they yield Other.
        QTest::newRow("item") << QByteArray("import QtQuick\nItem {}") << QuickTypes::Kind::Other;
        QTest::newRow("image") << QByteArray("import QtQuick\nImage {}") << QuickTypes::Kind::Other;
    }
    void knowsTheTypeAnItemIsMadeFrom() {
        QFETCH(QByteArray, qml);
        QFETCH(QuickTypes::Kind, kind);
        const std::unique_ptr<QQuickItem> item = make(qml);
        QVERIFY(item);
        QCOMPARE(QuickTypes::kindOf(item.get()), kind);
    }

    void readsWhatTextsShow() {
        // The text and the placeholder differ, so a reader that mixed up the two properties would
        // fail here.
        const std::unique_ptr<QQuickItem> field = make(
            "import QtQuick.Controls\nTextField { text: '12'; placeholderText: 'Amount'; readOnly: true }");
        QVERIFY(field);
        QVERIFY(QuickTypes::isTextField(field.get()));
        QCOMPARE(QuickTypes::text(field.get()), QStringLiteral("12"));
        QCOMPARE(QuickTypes::placeholderText(field.get()), QStringLiteral("Amount"));
        QVERIFY(QuickTypes::isReadOnly(field.get()));
    }

    void aRectangleWithoutColourOrBorderPaintsNothing_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("transparent") << QByteArray("Rectangle { color: 'transparent'; border.width: 0 }")
                                     << true;
        // Same colour as the row above, but a border of 1 is still painted. Both conditions have
        // to hold for true.
        QTest::newRow("transparent with a border")
            << QByteArray("Rectangle { color: 'transparent'; border.width: 1 }") << false;
        QTest::newRow("white") << QByteArray("Rectangle { color: 'white' }") << false;
        // An Item paints nothing either, yet the answer is false because the question is asked of
        // rectangles only.
        QTest::newRow("no rectangle") << QByteArray("Item {}") << false;
    }
    void aRectangleWithoutColourOrBorderPaintsNothing() {
        QFETCH(QByteArray, qml);
        QFETCH(bool, transparent);
        // The rows leave out the import, so it is put in front here; without it neither Rectangle
        // nor Item would resolve.
        const std::unique_ptr<QQuickItem> item = make("import QtQuick\n" + qml);
        QVERIFY(item);
        QCOMPARE(QuickTypes::isTransparentRectangle(item.get()), transparent);
    }

    // An address is the text a URL prints as.
    void aQmlViewSaysWhatItIs() {
        // The text is bound to a url property rather than a string, so the test covers the
        // conversion too. The area is given by id, which may name an item declared further down.
        const std::unique_ptr<QQuickItem> view =
            make("import QtQuick\nimport Lumo.Views\n"
                 "Item {\n"
                 "    property url address: 'lumo://app/a%20b.html?q=1'\n"
                 "    Described.role: ElementRole.WebPage\n"
                 "    Described.name: 'Title'\n"
                 "    Described.text: address\n"
                 "    Described.area: area\n"
                 "    Item { id: area }\n"
                 "}\n");
        QVERIFY(view);
        const DescribedView *described = DescribedView::of(view.get());
        QVERIFY(described);
        QCOMPARE(described->role(), ElementRole::WebPage);
        QCOMPARE(described->name(), QStringLiteral("Title"));
        // The expected text comes from QUrl::toString(), not from the literal, because the two
        // differ: toString() decodes %20, so the path prints as "a b.html".
        QCOMPARE(described->text(), QUrl(QStringLiteral("lumo://app/a%20b.html?q=1")).toString());
        // The item with id area is the only child, hence the first one.
        QCOMPARE(described->area(), view->childItems().constFirst());
        // An item that uses no Described has to yield null, which is how callers tell a view that
        // describes itself from any other item.
        const std::unique_ptr<QQuickItem> plain = make("import QtQuick\nItem {}");
        QVERIFY(!DescribedView::of(plain.get()));
    }

    // Runs once after the last test, while the application object made by QTEST_MAIN still exists.
    void cleanupTestCase() { QuickEngine::end(); }
};

QTEST_MAIN(QuickTypesTest)
#include "tst_quicktypes.moc"
