// Scan latency: from the picture that holds a code appearing in the camera to the page's callback,
// for both scanners, with pictures standing in for the camera at one every 0.5 s; and the reader's
// time per 640 x 480 frame, for QR only and for every scan view kind.
#include "../tests/support/CodePictures.h"
#include "../tests/support/PageHarness.h"
#include "../tests/support/TestApplication.h"
#include "BenchRun.h"
#include "core/LumoViewController.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/CodeReader.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The list is taken by value, so sorting leaves the caller's order alone. With an even count the
// result is the upper of the two middle values: for 10 latencies it is index 5, the sixth
// smallest. An empty list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// For an empty list max_element returns end(), which must not be dereferenced, hence the 0.
double maximum(const QList<double> &values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Each round has its own timer around the read call alone, and what the call returns is dropped.
// The median keeps one slow round from shifting the figure.
double readerMs(const QImage &frame, CodeReader::Kinds kinds, int rounds) {
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        CodeReader::read(frame, kinds);
        times << timer.nsecsElapsed() / 1e6;
    }
    return median(times);
}

// Milliseconds from the second picture (the one with the code) to the page's console line, or -1.
double scanLatencyMs(PageHarness &harness, const QString &service, int round) {
    CameraSource &camera = CameraSource::shared();
    QElapsedTimer clock;
    clock.start();
    qint64 codeShownAt = -1;
    // Taken before the scan is started, so that the pictures can be counted from here: if the
    // number stands at 7, the blank picture is expected as 8 and the one with the code as 9, where
    // the lambda below notes the time.
    const quint64 firstFrame = camera.frameNumber() + 1;
    const auto connection = QObject::connect(&camera, &CameraSource::frameChanged, [&] {
        if (camera.frameNumber() == firstFrame + 1)
            codeShownAt = clock.nsecsElapsed();
    });
    // Service and round are both in the text, so a line logged by an earlier scan is not taken for
    // this one's answer.
    const QString marker = QStringLiteral("scanned %1 %2").arg(service).arg(round);
    // The failure callback logs a line without the marker, so a refused scan runs into the
    // ten-second limit below and counts as failed.
    harness.run(harness.page(0), QStringLiteral("lumo.exec('%1', 'scan', [], m => console.log('%2'), "
                                                "m => console.log('failed ' + m))")
                                     .arg(service, marker));
    qint64 answeredAt = -1;
    // Nothing here runs app.exec(), so the loop has to process events itself for the page to make
    // progress. The short 1 ms slices keep the log check close behind the callback.
    while (clock.elapsed() < 10000 && answeredAt < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (harness.logContains(marker))
            answeredAt = clock.nsecsElapsed();
    }
    // The lambda holds references to this function's locals and has no context object to end the
    // connection, so it must be cut before they go out of scope.
    QObject::disconnect(connection);
    // Let the scanner finish closing before the next round.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (answeredAt < 0 || codeShownAt < 0)
        return -1;
    return (answeredAt - codeShownAt) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    TestApplication::prepare();
    QGuiApplication app(argc, argv);
    TestApplication::setUp();

    CodePictures pictures;
    const QImage qr =
        pictures.frame(CodePictures::Kind::Qr, QStringLiteral("https://example.test/lumo/scan"));
    const QImage ean = pictures.frame(CodePictures::Kind::Ean13, QStringLiteral("9780201379624"));
    const QImage blank = CodePictures::blankFrame();
    if (qr.isNull() || ean.isNull()) {
        std::fprintf(stderr, "qrencode or zint is missing\n");
        return 1;
    }
    const int readerRounds = BenchRun::count(40, 3);
    std::printf("reader per 640x480 frame, median of %d (ms)\n", readerRounds);
    std::printf("  QR only, frame with a QR code:        %.2f\n",
                readerMs(qr, CodeReader::Kinds::Qr, readerRounds));
    std::printf("  QR only, frame without a code:        %.2f\n",
                readerMs(blank, CodeReader::Kinds::Qr, readerRounds));
    std::printf("  scan view kinds, frame with EAN-13:   %.2f\n",
                readerMs(ean, CodeReader::Kinds::ScanView, readerRounds));
    std::printf("  scan view kinds, frame with QR:       %.2f\n",
                readerMs(qr, CodeReader::Kinds::ScanView, readerRounds));
    std::printf("  scan view kinds, frame without code:  %.2f\n",
                readerMs(blank, CodeReader::Kinds::ScanView, readerRounds));

    PageHarness harness;
    const int scans = BenchRun::count(10, 2);
    for (const auto &[service, code] :
         {std::pair{QStringLiteral("BarcodeScanner"), qr}, std::pair{QStringLiteral("Scanner"), ean}}) {
        QString error;
        // The blank picture comes first, so the code appears while a scan is already under way;
        // scanLatencyMs counts on this order.
        CameraSource::shared().usePictures(pictures.folder({blank, code}), &error);
        QList<double> latencies;
        int failed = 0;
        for (int round = 0; round < scans; ++round) {
            // A failed round is counted but kept out of the list, as its -1 would pull the median
            // down.
            const double latency = scanLatencyMs(harness, service, round);
            if (latency < 0)
                ++failed;
            else
                latencies << latency;
        }
        std::printf("%s: code shown -> page callback, %lld scans: median %.1f ms, max %.1f ms, failed %d\n",
                    qPrintable(service), qlonglong(latencies.size()), median(latencies), maximum(latencies),
                    failed);
        if (failed > 0)
            BenchRun::missed("a scan did not reach the page");
    }
    return BenchRun::exitCode();
}
