// The batch fuzzer's harness without the fuzzer and without sanitizers (so that heaptrack can run it):
// every input of a corpus, round after round, and batches whose callback ids, services, actions and
// texts were never seen before. The container's resident memory must not grow with the inputs; the
// fuzzer's own memory (its corpus, the sanitizers' quarantine) is left out this way.
//   bench_batch_memory [CORPUS_DIR...]   (default: the fuzzer's corpus in build-fuzz/, else its seeds)
#include "../tests/support/AutomationClient.h"
#include "BenchRun.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

constexpr double budgetMb = 1.0; // growth after the first round, over the whole run

double residentMb() {
    return AutomationClient::residentKb(QCoreApplication::applicationPid()) / 1024.0;
}

QStringList corpusFolders(int argc, char **argv) {
    QStringList folders;
    for (int i = 1; i < argc; ++i)
        folders << QString::fromLocal8Bit(argv[i]);
    if (folders.isEmpty()) {
        const QString grown = QStringLiteral(LUMO_SOURCE_DIR "/build-fuzz/corpus/fuzz_command_batch");
        folders << (QDir(grown).isEmpty() ? QStringLiteral(LUMO_FIXTURES_DIR "/fuzz") : grown);
    }
    return folders;
}

QByteArrayList readCorpus(const QStringList &folders) {
    QByteArrayList inputs;
    for (const QString &folder : folders)
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files)) {
            QFile file(entry.filePath());
            if (file.open(QIODevice::ReadOnly))
                inputs << file.readAll();
        }
    return inputs;
}

// Batches of the shapes a page sends, each name and text made new by the running number.
QByteArrayList newNames(qint64 number) {
    const QByteArray n = QByteArray::number(number);
    return {"[[\"cb" + n + "\",\"Service" + n + "\",\"action" + n + "\",[]]]",
            "[[\"cb" + n + "\",\"Test\",\"echo\",[\"text " + n + "\"]]]",
            "[[null,\"Test\",\"action" + n + "\",[" + n + "]]]",
            "[[\"cb" + n + "\",\"Test\",\"later\",[\"x\",0]]]", "{\"key" + n + "\":" + n + "}"};
}

qint64 feed(const QByteArray &input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    const QByteArrayList corpus = readCorpus(corpusFolders(argc, argv));
    if (corpus.isEmpty())
        BenchRun::missed("no input in the corpus");
    const int rounds = BenchRun::count(200, 5);
    qint64 inputs = 0;
    qint64 fresh = 0;
    double afterFirstRound = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QByteArray &input : corpus) {
            inputs += feed(input);
            for (const QByteArray &named : newNames(fresh++))
                inputs += feed(named);
        }
        if (round == 0)
            afterFirstRound = residentMb();
        if (round % std::max(1, rounds / 10) == 0 || round == rounds - 1)
            std::printf("round %d: %lld inputs, resident %.1f MB\n", round + 1, inputs, residentMb());
    }
    const double growth = residentMb() - afterFirstRound;
    std::printf("%lld inputs (%lld corpus files, each round with new names): resident memory grew "
                "%.2f MB after the first round (budget %.1f)\n",
                inputs, qint64(corpus.size()), growth, budgetMb);
    return BenchRun::exitCode(growth <= budgetMb);
}
