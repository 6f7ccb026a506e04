// Feeds arbitrary bytes to a page's bridge as a command batch: nothing a page sends may crash it.
#include "../support/FakeWebView.h"
#include "core/ContainerViewController.h"
#include "core/JsonReader.h"
#include "core/Log.h"
#include "core/LumoViewController.h"
#include "platform/storage/ApplicationFolders.h"

#include <QGuiApplication>
#include <QJsonDocument>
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

// The quick reader of batches must read every text it takes as the toolkit's reader does.
void checkReaderAgreesWithToolkit(const QString &text) {
    const std::optional<QVariant> quick = JsonReader::read(text);
    if (!quick || (quick->typeId() != QMetaType::QVariantList && quick->typeId() != QMetaType::QVariantMap))
        return;
    QJsonParseError error;
    const QJsonDocument toolkit = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || toolkit.toVariant() != *quick)
        qFatal("The quick reader and the toolkit's reader disagree on: %s", qPrintable(text));
}

// The fake view records every load, script and delivery for tests to read; over millions of inputs
// those records were the harness's own growth, so each input starts with none.
void forgetRecords(FakeWebView *view) {
    view->loads.clear();
    view->htmlLoads.clear();
    view->scripts.clear();
    view->scriptTimes.clear();
    view->deliveries.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!page)
        setUp();
    auto *view = static_cast<FakeWebView *>(page->webView());
    const QString batch = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkReaderAgreesWithToolkit(batch);
    view->injectBatch(batch);
    QCoreApplication::processEvents();
    forgetRecords(view);
    return 0;
}
