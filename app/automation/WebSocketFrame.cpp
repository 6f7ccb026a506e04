/*
 * Reads the head of a WebSocket frame from raw bytes and builds whole frames for sending. A caller
 * passes its buffer to read and acts on the status: Incomplete means to call again with more
 * bytes, Whole that size() bytes form the frame. Only then may unmask be run on the same bytes, as
 * it relies on the sizes found by read.
 */
#include "app/automation/WebSocketFrame.h"

#include <QtEndian>

namespace {

constexpr quint8 finalBit = 0x80;
constexpr quint8 reservedBits = 0x70;
constexpr quint8 maskBit = 0x80;
constexpr qsizetype maskSize = 4;
constexpr qsizetype maxControlPayload = 125;
constexpr qsizetype maxCloseReasonBytes = 123;

WebSocketFrame malformed(const QString &fault) {
    WebSocketFrame frame;
    frame.status = WebSocketFrame::Status::Malformed;
    frame.fault = fault;
    return frame;
}

bool knownOpcode(quint8 opcode) {
    using F = WebSocketFrame;
    return opcode <= F::Binary || (opcode >= F::Close && opcode <= F::Pong);
}

} // namespace

WebSocketFrame WebSocketFrame::read(QByteArrayView bytes, qint64 maxPayload) {
    WebSocketFrame frame;
    if (bytes.size() < 2)
        return frame;
    const auto first = quint8(bytes[0]);
    const auto second = quint8(bytes[1]);
    if (first & reservedBits)
        return malformed(QStringLiteral("A frame set reserved bits that no extension gives a meaning."));
    frame.final = first & finalBit;
    frame.opcode = first & 0x0F;
    if (!knownOpcode(frame.opcode))
        return malformed(QStringLiteral("A frame has the unknown opcode %1.").arg(frame.opcode));
    frame.masked = second & maskBit;
    const quint8 shortLength = second & 0x7F;
    // The length codes 126 and 127 announce a longer length field. A second byte of 0xFE means
    // masked with code 126, so the head takes 2 + 2 + 4 = 8 bytes.
    qsizetype lengthSize = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
    frame.headSize = 2 + lengthSize + (frame.masked ? maskSize : 0);
    if (bytes.size() < 2 + lengthSize)
        return frame;
    quint64 length = shortLength;
    if (lengthSize == 2)
        length = qFromBigEndian<quint16>(bytes.data() + 2);
    else if (lengthSize == 8)
        length = qFromBigEndian<quint64>(bytes.data() + 2);
    // Checked before the size limit, so an overlong control frame is Malformed, not TooLarge.
    if (frame.isControl() && (!frame.final || length > maxControlPayload))
        return malformed(QStringLiteral("A control frame is fragmented or longer than 125 bytes."));
    // The comparison is unsigned and comes before the cast to qsizetype, so a huge length cannot
    // turn negative. payloadSize stays 0 here.
    if (length > quint64(maxPayload)) {
        frame.status = Status::TooLarge;
        return frame;
    }
    frame.payloadSize = qsizetype(length);
    if (bytes.size() >= frame.size())
        frame.status = Status::Whole;
    return frame;
}

QByteArray WebSocketFrame::make(quint8 opcode, QByteArrayView payload, bool masked) {
    QByteArray frame;
    // 14 is the largest head: 2 bytes, 8 of length and 4 of key.
    frame.reserve(payload.size() + 14);
    frame.append(char(finalBit | opcode));
    const char mask = masked ? char(maskBit) : char(0);
    if (payload.size() < 126) {
        frame.append(char(mask | char(payload.size())));
    } else if (payload.size() <= 0xFFFF) {
        frame.append(char(mask | 126));
        char length[2];
        qToBigEndian<quint16>(quint16(payload.size()), length);
        frame.append(length, 2);
    } else {
        frame.append(char(mask | 127));
        char length[8];
        qToBigEndian<quint64>(quint64(payload.size()), length);
        frame.append(length, 8);
    }
    if (masked)
        frame.append(maskSize, '\0');
    frame.append(payload);
    return frame;
}

QByteArray WebSocketFrame::close(quint16 code, const QString &reason, bool masked) {
    char status[2];
    qToBigEndian<quint16>(code, status);
    // The two-byte code and 123 bytes of reason make up the 125 a control frame may carry.
    return make(Close, QByteArray(status, 2) + reason.toUtf8().left(maxCloseReasonBytes), masked);
}

void WebSocketFrame::unmask(char *frame, const WebSocketFrame &head) {
    if (!head.masked)
        return;
    char *key = frame + head.headSize - maskSize;
    char *payload = frame + head.headSize;
    for (qsizetype i = 0; i < head.payloadSize; ++i)
        payload[i] ^= key[i % maskSize];
    // With a zero key the mask bit can stay set, and a second call changes nothing.
    std::fill(key, key + maskSize, '\0');
}
