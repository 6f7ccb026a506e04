#pragma once

#include "platform/camera/CodeReader.h"

#include <QImage>
#include <QObject>
#include <QString>

// Reads the camera's frames for one scanner screen on a worker thread, never on the main thread:
// at most one frame is in flight (frames arriving meanwhile are passed over) and every code read
// is handed back on the main thread. While inactive it reads nothing and the camera is not held.
class FrameReader : public QObject {
    Q_OBJECT
public:
    explicit FrameReader(CodeReader::Kinds kinds, QObject *parent = nullptr);
    ~FrameReader() override;

    bool isActive() const { return active_; }
    // Active: starts the shared camera and reads its frames; inactive: stops both.
    void setActive(bool active);
    // Reads one picture as a frame (ignored while inactive or while a frame is in flight).
    void read(const QImage &frame);

signals:
    void codeRead(const QString &text);

private:
    void finished(quint64 generation, const std::optional<QString> &text);

    CodeReader::Kinds kinds_;
    bool active_ = false;
    bool inFlight_ = false;
    // Counts activations, so that a frame read before the reader was hidden answers nothing.
    quint64 generation_ = 0;
};
