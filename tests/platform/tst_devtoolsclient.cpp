// The DevTools pipe's client with more than one sender: its own commands and commands forwarded for
// others (the relay's clients) share one stream of ids, each answer reaches its own sender whole, and
// a pipe that closes answers every forwarded command still waiting, and later ones, with an error.
#include "platform/chromium/DevToolsClient.h"

#include <QJsonDocument>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The browser's side of the pipe: what the client wrote, and a way to answer it.
struct FakeBrowser {
    int readsCommands = -1;
    int writesMessages = -1;
    QByteArray pending;

    QList<QJsonObject> commands() {
        char buffer[4096];
        for (ssize_t count; (count = ::read(readsCommands, buffer, sizeof buffer)) > 0;)
            pending.append(buffer, count);
        QList<QJsonObject> read;
        for (qsizetype end; (end = pending.indexOf('\0')) >= 0; pending.remove(0, end + 1))
            read << QJsonDocument::fromJson(pending.left(end)).object();
        return read;
    }
    void answer(const QJsonObject &message) const {
        const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        QCOMPARE(::write(writesMessages, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
};

} // namespace

class DevToolsClientTest : public QObject {
    Q_OBJECT

    FakeBrowser browser_;
    DevToolsClient *client_ = nullptr;

private slots:
    void init() {
        int commands[2];
        int messages[2];
        QVERIFY(::pipe(commands) == 0 && ::pipe(messages) == 0);
        ::fcntl(commands[0], F_SETFL, O_NONBLOCK);
        browser_ = {commands[0], messages[1], {}};
        client_ = new DevToolsClient(messages[0], commands[1]);
    }
    void cleanup() {
        delete client_;
        ::close(browser_.readsCommands);
        if (browser_.writesMessages >= 0)
            ::close(browser_.writesMessages);
    }

    void forwardedAndOwnCommandsShareTheIds() {
        QJsonObject own;
        QJsonObject forwarded;
        QJsonObject refused;
        client_->send(QStringLiteral("Browser.getVersion"), {}, {},
                      [&own](const QJsonObject &result, const QString &) { own = result; });
        // A sender's command keeps its session and params; its own id does not go on the wire.
        client_->forward({{QStringLiteral("id"), 1},
                          {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                          {QStringLiteral("sessionId"), QStringLiteral("S")}},
                         [&forwarded](const QJsonObject &answer) { forwarded = answer; });
        client_->forward({{QStringLiteral("method"), QStringLiteral("Target.attachToTarget")}},
                         [&refused](const QJsonObject &answer) { refused = answer; });
        QList<QJsonObject> sent;
        QTRY_COMPARE((sent += browser_.commands()).size(), 3);
        QCOMPARE(
            QSet<int>({sent[0].value("id").toInt(), sent[1].value("id").toInt(), sent[2].value("id").toInt()})
                .size(),
            3);
        QCOMPARE(sent[1].value("sessionId").toString(), QStringLiteral("S"));
        // Answered out of order, one of them with an error.
        browser_.answer(
            {{"id", sent[2].value("id")},
             {"error", QJsonObject{{"code", -32602}, {"message", "No target with given id found"}}}});
        browser_.answer(
            {{"id", sent[1].value("id")}, {"sessionId", "S"}, {"result", QJsonObject{{"value", 2}}}});
        browser_.answer({{"id", sent[0].value("id")}, {"result", QJsonObject{{"product", "Chrome/156"}}}});
        QTRY_VERIFY(!own.isEmpty());
        QCOMPARE(own.value("product").toString(), QStringLiteral("Chrome/156"));
        QCOMPARE(forwarded.value("id"), sent[1].value("id"));
        QCOMPARE(forwarded.value("sessionId").toString(), QStringLiteral("S"));
        QCOMPARE(forwarded.value("result").toObject().value("value").toInt(), 2);
        QCOMPARE(refused.value("error").toObject().value("code").toInt(), -32602);
    }

    void aClosedPipeAnswersForwardedCommandsWithAnError() {
        QJsonObject waiting;
        client_->forward({{QStringLiteral("method"), QStringLiteral("Page.enable")}},
                         [&waiting](const QJsonObject &answer) { waiting = answer; });
        ::close(browser_.writesMessages);
        browser_.writesMessages = -1;
        QTRY_VERIFY(!client_->isOpen());
        QVERIFY(waiting.value("error").toObject().value("message").toString().contains("closed"));
        QJsonObject later;
        client_->forward({{QStringLiteral("method"), QStringLiteral("Page.enable")}},
                         [&later](const QJsonObject &answer) { later = answer; });
        QVERIFY(later.value("error").toObject().value("message").toString().contains("closed"));
    }
};

QTEST_GUILESS_MAIN(DevToolsClientTest)
#include "tst_devtoolsclient.moc"
