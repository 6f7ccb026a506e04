// The floor of the container's design, for bench_startup: a bare Qt Quick program with one web view and
// one web channel object answering `echo`, on the engine flags and view settings the container sets
// for itself and nothing else (no device scripts, no scheme, no plugins). Prints the page's console
// lines to standard error. Usage: lumo_floor PAGE.html (offscreen when QT_QPA_PLATFORM says so).
#include "core/EngineFlags.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

#include <unistd.h>

namespace {

// The only object on the channel.
class Echo : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString echo(const QString &text) const { return text; }
};

// The channel's client, as the container injects its own: calls made before it is ready wait.
const char *const clientScript = R"(
(function () {
    var ready = null, waiting = [];
    new QWebChannel(qt.webChannelTransport, function (channel) {
        ready = channel.objects.echo;
        waiting.forEach(function (call) { call(); });
    });
    window.floorEcho = function (text, callback) {
        var call = function () { ready.echo(text, callback); };
        if (ready) call(); else waiting.push(call);
    };
})();
)";

const char *const viewQml = R"(
import QtQuick
import QtQuick.Window
import QtWebEngine
import QtWebChannel
Window {
    width: 375; height: 667; visible: true
    WebEngineView {
        anchors.fill: parent
        url: pageUrl
        webChannel: WebChannel { id: channel }
        // The view settings the container's page views have.
        settings.localContentCanAccessRemoteUrls: true
        settings.showScrollBars: false
        Component.onCompleted: {
            channel.registerObject("echo", echoObject)
            userScripts.collection = [{ name: "floor-channel", sourceCode: channelScript,
                                        injectionPoint: WebEngineScript.DocumentCreation,
                                        worldId: WebEngineScript.MainWorld }]
        }
        onJavaScriptConsoleMessage: function (level, message) { console.info(message) }
    }
}
)";

void printConsoleLine(QtMsgType, const QMessageLogContext &, const QString &message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
}

QString channelScript() {
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    library.open(QIODevice::ReadOnly);
    return QString::fromUtf8(library.readAll()) + QString::fromLatin1(clientScript);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumo_floor PAGE.html\n");
        return 2;
    }
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            EngineFlags::forContainer(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                      qgetenv("QT_QPA_PLATFORM") == "offscreen"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(printConsoleLine);
    Echo echo;
    echo.setObjectName(QStringLiteral("echo"));
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("echoObject"), &echo);
    engine.rootContext()->setContextProperty(QStringLiteral("channelScript"), channelScript());
    engine.rootContext()->setContextProperty(QStringLiteral("pageUrl"),
                                             QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    engine.loadData(viewQml);
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

#include "main.moc"
