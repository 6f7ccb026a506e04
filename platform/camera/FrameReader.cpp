/*
 * Turns camera pictures into text in a round trip: read() takes a frame, a pool thread decodes it,
 * and finished() frees the slot and emits the text. setActive() opens and closes this loop. The
 * generation it raises travels with each frame, so a result counts only in the activation that
 * asked for it.
 */
#include "platform/camera/FrameReader.h"

#include "platform/camera/CameraSource.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// Its own pool, so that reading never waits behind the plugins' background work.
QThreadPool &readerPool() {
    static QThreadPool *pool = [] {
        auto *instance = new QThreadPool;
        instance->setMaxThreadCount(2);
        return instance;
    }();
    return *pool;
}

} // namespace

FrameReader::FrameReader(CodeReader::Kinds kinds, QObject *parent) : QObject(parent), kinds_(kinds) {}

FrameReader::~FrameReader() {
    setActive(false);
}

void FrameReader::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    ++generation_;
    CameraSource &camera = CameraSource::shared();
    if (!active) {
        disconnect(&camera, &CameraSource::frameChanged, this, &FrameReader::read);
        camera.stop();
        return;
    }
    connect(&camera, &CameraSource::frameChanged, this, &FrameReader::read);
    camera.start();
    // The picture already there is tried at once; active_ has to be set by now, or read() would
    // drop it.
    read(camera.currentFrame());
}

void FrameReader::read(const QImage &frame) {
    if (!active_ || inFlight_ || frame.isNull())
        return;
    inFlight_ = true;
    QPointer<FrameReader> self(this);
    const quint64 generation = generation_;
    const CodeReader::Kinds kinds = kinds_;
    readerPool().start([self, generation, kinds, frame] {
        const std::optional<QString> text = CodeReader::read(frame, kinds);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, text] {
                if (self)
                    self->finished(generation, text);
            },
            Qt::QueuedConnection);
    });
}

void FrameReader::finished(quint64 generation, const std::optional<QString> &text) {
    // Cleared ahead of the checks, so that even a stale result frees the slot. Switching off does
    // not clear it: after a quick off and on, frames are passed over until the old decode returns.
    inFlight_ = false;
    if (text && active_ && generation == generation_)
        emit codeRead(*text);
}
