#pragma once

#include "core/LumoPlugin.h"

#include <QString>

#include <memory>

class QrReaderViewController;

// Reads one QR code with the QR reader, presented from this plugin's page. The reader is one
// object for the whole process, made on the first scan and kept; each scan makes its own plugin
// instance the reader's listener. The instance keeps the callback id of its latest scan, which
// gets the one answer of that scan; cancel answers nothing.
class BarcodeScannerPlugin : public LumoPlugin {
    Q_OBJECT
public:
    // No arguments. OK: the code's text. ERROR: "抱歉,什么都没扫描到!" for an empty text,
    // "抱歉，当前iOS版本不支持该功能！" below system version 7.0, "No camera is available."
    // without a camera. Cancel: nothing.
    void scan(const PluginCommand &command);

    // Whether the device's system version, read as a decimal number from its leading digits
    // (10.3.1 reads as 10.3), is at least the given one.
    static bool isSystemVersionReached(double version);
    static const std::shared_ptr<QrReaderViewController> &sharedReader();

    static inline const QString unsupportedSystemText = QStringLiteral("抱歉，当前iOS版本不支持该功能！");
    static inline const QString emptyCodeText = QStringLiteral("抱歉,什么都没扫描到!");

private:
    void readerDidRead(const QString &text);
    void readerDidCancel();
    void answer(const QString &text);

    PluginCommand scan_;
    bool awaitingCode_ = false;
};
