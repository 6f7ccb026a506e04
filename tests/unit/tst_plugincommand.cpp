// The one form of argument errors, and what each typed reader takes: every kind, named and unnamed,
// whole numbers truncated, numbers read as booleans; the arguments as the bridge's JSON reader gives them.
#include "../support/TestApplication.h"
#include "core/JsonReader.h"
#include "core/PluginCommand.h"

#include <QtTest>

#include <limits>

namespace {

// The reader's value as a variant, or its refusal as a text.
QVariant readAs(const PluginCommand &command, const QString &kind, const QString &name) {
    // The readers return different value types, so a generic lambda folds each result into one
    // QVariant. A refusal becomes "refused: " followed by the reader's own error, which lets a row
    // expect a value or an error in the same column.
    const auto outcome = [](const auto &argument) {
        return argument ? QVariant::fromValue(*argument)
                        : QVariant(QStringLiteral("refused: ") + argument.error());
    };
    if (kind == u"text")
        return outcome(command.text(0, name));
    if (kind == u"number")
        return outcome(command.number(0, name));
    if (kind == u"whole number")
        return outcome(command.wholeNumber(0, name));
    if (kind == u"boolean")
        return outcome(command.boolean(0, name));
    if (kind == u"object")
        return outcome(command.map(0, name));
    // Every kind not named above is read as a list; the rows write it as "array".
    return outcome(command.list(0, name));
}

} // namespace

class PluginCommandTest : public QObject {
    Q_OBJECT

private slots:
    void argumentsAreReadOrRefusedInOneForm_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // A null name stands for an argument the caller does not name. The error then says
        // "argument 0" instead of "key (argument 0)".
        const QString unnamed;
        // clang-format off
        QTest::newRow("a text") << R"(["x"])" << "text" << unnamed << QVariant("x");
        QTest::newRow("a number is no text") << "[1]" << "text" << unnamed << QVariant("refused: act: argument 0 must be a text");
        QTest::newRow("named") << "[1]" << "text" << "key" << QVariant("refused: act: key (argument 0) must be a text");
        // An absent argument is refused in the same words as one of the wrong type, so the two
        // cannot be told apart by the error.
        QTest::newRow("missing") << "[]" << "text" << "key" << QVariant("refused: act: key (argument 0) must be a text");
        QTest::newRow("null is no text") << "[null]" << "text" << unnamed << QVariant("refused: act: argument 0 must be a text");
        QTest::newRow("a whole number as a number") << "[3]" << "number" << unnamed << QVariant(3.0);
        QTest::newRow("a fraction") << "[2.5]" << "number" << unnamed << QVariant(2.5);
        QTest::newRow("a text of digits is no number") << R"(["3"])" << "number" << unnamed << QVariant("refused: act: argument 0 must be a number");
        QTest::newRow("a boolean is no number") << "[true]" << "number" << unnamed << QVariant("refused: act: argument 0 must be a number");
        QTest::newRow("a whole number") << "[7]" << "whole number" << unnamed << QVariant(qint64(7));
        // Rounding would give 3 here, and the next row rules out rounding down, which would turn
        // -2.9 into -3.
        QTest::newRow("truncated, not rounded") << "[2.9]" << "whole number" << unnamed << QVariant(qint64(2));
        QTest::newRow("truncated towards zero") << "[-2.9]" << "whole number" << unnamed << QVariant(qint64(-2));
        // 1e300 is far outside 64 bits, and converting such a double to an integer is undefined in
        // C++. The reader has to stop at the nearest limit before it converts.
        QTest::newRow("beyond the range: the largest") << "[1e300]" << "whole number" << unnamed << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("beyond the range: the smallest") << "[-1e300]" << "whole number" << unnamed << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("a text is no whole number") << R"(["7"])" << "whole number" << "count" << QVariant("refused: act: count (argument 0) must be a number");
        QTest::newRow("true") << "[true]" << "boolean" << unnamed << QVariant(true);
        QTest::newRow("false") << "[false]" << "boolean" << unnamed << QVariant(false);
        // Truncated to a whole number, -0.5 would be 0 and so false. The boolean must come from
        // comparing the number itself with zero.
        QTest::newRow("a number not zero is true") << "[-0.5]" << "boolean" << unnamed << QVariant(true);
        QTest::newRow("zero is false") << "[0]" << "boolean" << unnamed << QVariant(false);
        QTest::newRow("a text is no boolean") << R"(["true"])" << "boolean" << "blocking" << QVariant("refused: act: blocking (argument 0) must be a boolean");
        QTest::newRow("an object") << R"([{"a":1}])" << "object" << unnamed << QVariant(QVariantMap{{"a", qint64(1)}});
        QTest::newRow("an array is no object") << "[[1]]" << "object" << unnamed << QVariant("refused: act: argument 0 must be an object");
        QTest::newRow("an array") << R"([["a"]])" << "array" << unnamed << QVariant(QVariantList{"a"});
        QTest::newRow("an object is no array") << "[{}]" << "array" << "items" << QVariant("refused: act: items (argument 0) must be an array");
        // clang-format on
    }
    // The row's JSON array becomes the command's arguments, and readAs picks the reader by kind.
    // "[-2.9]" gives a list holding -2.9, wholeNumber(0, name) cuts it to -2, and that is compared
    // as a variant with the expected qint64.
    void argumentsAreReadOrRefusedInOneForm() {
        QFETCH(QString, args);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        PluginCommand command;
        // Each error text begins with the action, hence the "act: " in the expected refusals.
        command.action = QStringLiteral("act");
        const std::optional<QVariant> read = JsonReader::read(args);
        // Text that cannot be parsed leaves the optional empty. The check ends the row before it
        // is dereferenced below.
        QVERIFY(read);
        command.arguments = read->toList();
        QCOMPARE(readAs(command, kind, name), expected);
    }
};

LUMO_TEST_MAIN(PluginCommandTest)
#include "tst_plugincommand.moc"
