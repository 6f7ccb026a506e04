/*
 * Answers a scan command with the text of one code, read by a reader shared across the process. A
 * scan first passes the version and camera checks, then stores its command, installs itself as the
 * reader's listener and presents the reader if it is not already up. The first code or a cancel
 * ends the wait and removes the listener. A code is answered only after the reader has been
 * dismissed.
 */
#include "plugins/scanners/BarcodeScannerPlugin.h"

#include "core/Log.h"
#include "core/LumoViewController.h"
#include "platform/camera/CameraScreen.h"
#include "platform/device/DeviceProfile.h"
#include "plugins/scanners/QrReaderViewController.h"

#include <QRegularExpression>

namespace {

// Initialising this constant registers the plugin and its scan action during static
// initialisation, with no explicit call needed.
const bool registered = PluginRegistry::add<BarcodeScannerPlugin>(QStringLiteral("BarcodeScanner"),
                                                                  {{"scan", &BarcodeScannerPlugin::scan}});

} // namespace

bool BarcodeScannerPlugin::isSystemVersionReached(double version) {
    static const QRegularExpression leadingNumber(QStringLiteral("^\\d+(\\.\\d+)?"));
    const QString systemVersion = DeviceProfile::current().systemVersion;
    // Without leading digits the capture is empty and converts to 0, which fails any positive
    // minimum. The comparison is decimal, so 10.10 counts as 10.1.
    return leadingNumber.match(systemVersion).captured().toDouble() >= version;
}

const std::shared_ptr<QrReaderViewController> &BarcodeScannerPlugin::sharedReader() {
    // Made on first use and never released, not even at exit.
    static const auto *reader = [] {
        auto made = QrReaderViewController::create();
        made->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
        return new std::shared_ptr<QrReaderViewController>(std::move(made));
    }();
    return *reader;
}

void BarcodeScannerPlugin::scan(const PluginCommand &command) {
    if (!isSystemVersionReached(7.0)) {
        Log::write(unsupportedSystemText);
        fail(command, unsupportedSystemText);
        return;
    }
    if (const std::optional<QString> unavailable = CameraScreen::whyScanningIsUnavailable()) {
        fail(command, *unavailable);
        return;
    }
    // The command and the flag are set before the listener is installed, so a code arriving at
    // once finds both ready.
    scan_ = command;
    awaitingCode_ = true;
    const std::shared_ptr<QrReaderViewController> &reader = sharedReader();
    // The listener keeps this instance alive while the reader may still call it.
    const auto self = std::static_pointer_cast<BarcodeScannerPlugin>(shared_from_this());
    reader->setListener(
        {[self](const QString &text) { self->readerDidRead(text); }, [self] { self->readerDidCancel(); }});
    if (reader->presentingViewController())
        return; // already up for an earlier scan: it now reads for this one
    if (LumoViewController *page = lumoViewController())
        page->presentViewController(reader, true);
}

void BarcodeScannerPlugin::readerDidRead(const QString &text) {
    // The reader keeps reading while it closes; only the first code answers.
    if (!awaitingCode_)
        return;
    awaitingCode_ = false;
    QrReaderViewController &reader = *sharedReader();
    // The listener holds a shared pointer to this plugin and the reader is never released, so a
    // listener left in place would keep the plugin alive too.
    reader.setListener({});
    ViewController *presenter = reader.presentingViewController();
    // With nobody presenting the reader there is no dismissal to wait for, so the answer goes out
    // directly.
    if (!presenter) {
        answer(text);
        return;
    }
    // The completion holds its own shared pointer, because the listener that kept this instance
    // alive has just been removed.
    const auto self = std::static_pointer_cast<BarcodeScannerPlugin>(shared_from_this());
    presenter->dismissViewController(true, [self, text] { self->answer(text); });
}

void BarcodeScannerPlugin::readerDidCancel() {
    // Lowering the flag makes readerDidRead() ignore a code that arrives after the cancel.
    awaitingCode_ = false;
    QrReaderViewController &reader = *sharedReader();
    reader.setListener({});
    if (ViewController *presenter = reader.presentingViewController())
        presenter->dismissViewController(true);
}

void BarcodeScannerPlugin::answer(const QString &text) {
    if (text.isEmpty())
        fail(scan_, emptyCodeText);
    else
        succeed(scan_, text);
}
