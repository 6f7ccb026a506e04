// Feeds arbitrary bytes to the DevTools pipe's reading end as the browser's stream, cut into reads of
// varying size, with a page web view attached to the session: nothing the browser sends may crash
// lumo-debug (the reader, the client's dispatch and the page's event handling all take it).
#include "core/ChromiumWebView.h"
#include "core/Log.h"
#include "platform/chromium/DevToolsClient.h"
#include "platform/storage/ApplicationFolders.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The answers that make a view's target and session, so that the input's events reach the page.
const QByteArray prelude = QByteArrayLiteral("{\"id\":1,\"result\":{\"targetId\":\"T\"}}") + '\0' +
                           QByteArrayLiteral("{\"id\":2,\"result\":{\"sessionId\":\"S\"}}") + '\0';

void setUp() {
    static int argc = 1;
    static char name[] = "fuzz_devtools_pipe";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static QTemporaryDir home;
    std::signal(SIGPIPE, SIG_IGN);
    ApplicationFolders::setAppDir(QStringLiteral(LUMO_FIXTURES_DIR "/app"));
    ApplicationFolders::setHomeDir(home.path());
    Log::setStandardError(false);
}

void drain(int fd) {
    char buffer[65536];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setUp();
        ready = true;
    }
    int fromBrowser[2];
    int toBrowser[2];
    if (::pipe2(fromBrowser, O_CLOEXEC) != 0 || ::pipe2(toBrowser, O_CLOEXEC) != 0)
        return 0;
    ::fcntl(toBrowser[0], F_SETFL, O_NONBLOCK);
    {
        DevToolsClient client(fromBrowser[0], toBrowser[1]);
        ChromiumWebView view(client);
        view.setBatchHandler([](const QString &batch) { return batch; });
        view.load(QUrl(QStringLiteral("lumo://app/index.html")));
        // The first byte sets the size of each write, so that reads end at varying places.
        const size_t step = size > 0 ? 1 + data[0] % 97 : 1;
        QByteArray stream = prelude + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        for (qsizetype at = 0; at < stream.size() && client.isOpen(); at += qsizetype(step)) {
            const qsizetype count = std::min<qsizetype>(qsizetype(step), stream.size() - at);
            if (::write(fromBrowser[1], stream.constData() + at, size_t(count)) != count)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            drain(toBrowser[0]);
        }
        ::close(fromBrowser[1]);
        for (int round = 0; round < 100 && client.isOpen(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            drain(toBrowser[0]);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ::close(toBrowser[0]);
    return 0;
}
