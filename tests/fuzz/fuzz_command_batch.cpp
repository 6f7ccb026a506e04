// Feeds arbitrary bytes to a page's bridge as a command batch: nothing a page sends may crash it.
#include "../support/FakeWebView.h"
#include "core/ContainerViewController.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "platform/ApplicationFolders.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

std::shared_ptr<LumoViewController> page;

void setUp() {
    static int argc = 1;
    static char name[] = "fuzz_command_batch";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static QTemporaryDir home;
    ApplicationFolders::setAppDir(QStringLiteral(LUMO_FIXTURES_DIR "/app"));
    ApplicationFolders::setHomeDir(home.path());
    Log::setStandardError(false); // every bad input is logged; millions of lines say nothing here
    ContainerViewController::setWebViewFactory([] { return std::make_unique<FakeWebView>(); });
    page = LumoViewController::create();
    page->view();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!page)
        setUp();
    auto *view = static_cast<FakeWebView *>(page->webView());
    view->injectBatch(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    QCoreApplication::processEvents();
    view->deliveries.clear();
    return 0;
}
