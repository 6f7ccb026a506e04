/*
 * Reads, builds, masks and checks WebSocket frames as plain functions over bytes, with no state
 * kept between calls. A reader calls read at the start of its buffer, and only a frame reported
 * whole may go on to unmask or remask, which find the key and payload by the sizes in that head.
 * Frames to be sent come from make, which close also uses after putting the code before the
 * reason.
 */
#include "app/automation/WebSocketFrame.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

namespace {

// The same value as maskBit, but this one belongs to the first byte of a frame and maskBit to the
// second.
constexpr quint8 finalBit = 0x80;
constexpr quint8 reservedBits = 0x70;
constexpr quint8 maskBit = 0x80;
constexpr qsizetype maskSize = 4;
constexpr qsizetype maxControlPayload = 125;
// The 125 bytes a control frame may carry, less the two that hold the close code.
constexpr qsizetype maxCloseReasonBytes = 123;

WebSocketFrame malformed(const QString &fault) {
    WebSocketFrame frame;
    frame.status = WebSocketFrame::Status::Malformed;
    frame.fault = fault;
    return frame;
}

// XORs the payload with the key, eight bytes at a time where it can.
void applyMask(char *payload, qsizetype size, const char key[maskSize]) {
    quint64 wide;
    char repeated[8];
    // The four key bytes are laid out twice to fill one word. Copying with memcpy avoids unaligned
    // access, and byte order does not matter as both words are loaded alike.
    for (int i = 0; i < 8; ++i)
        repeated[i] = key[i % maskSize];
    std::memcpy(&wide, repeated, 8);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, payload + i, 8);
        word ^= wide;
        std::memcpy(payload + i, &word, 8);
    }
    // The key stays in step because i is a multiple of 8 here: of 11 bytes, the first 8 go as one
    // word and the last 3 use key bytes 0, 1 and 2. XOR undoes itself, so the same call masks and
    // unmasks.
    for (; i < size; ++i)
        payload[i] ^= key[i % maskSize];
}

// The length of the UTF-8 sequence that starts at bytes[i], or 0 when it is not well formed
// (overlong, a surrogate, above U+10FFFF, cut short).
qsizetype sequenceLength(const unsigned char *bytes, qsizetype i, qsizetype size) {
    const unsigned char lead = bytes[i];
    const auto follows = [&](qsizetype at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at < size && bytes[at] >= low && bytes[at] <= high;
    };
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte's range is narrowed for two leads: E0 80 80 would be an overlong zero,
        // and ED A0 80 would be the surrogate U+D800.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) && follows(i + 3) ? 4 : 0;
    }
    return 0;
}

bool knownOpcode(quint8 opcode) {
    using F = WebSocketFrame;
    return opcode <= F::Binary || (opcode >= F::Close && opcode <= F::Pong);
}

} // namespace

// The status starts as Incomplete, so each early return of the frame asks for more bytes. Faults
// in the first two bytes are reported at once, without waiting for the rest.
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
    // A short length of 126 or 127 says that the real one follows in 2 or 8 bytes. A second byte
    // of 0xFE is masked with 126, giving a head of 2 + 2 + 4 = 8 bytes.
    qsizetype lengthSize = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
    frame.headSize = 2 + lengthSize + (frame.masked ? maskSize : 0);
    if (bytes.size() < 2 + lengthSize)
        return frame;
    quint64 length = shortLength;
    if (lengthSize == 2)
        length = qFromBigEndian<quint16>(bytes.data() + 2);
    else if (lengthSize == 8)
        length = qFromBigEndian<quint64>(bytes.data() + 2);
    if (frame.isControl() && (!frame.final || length > maxControlPayload))
        return malformed(QStringLiteral("A control frame is fragmented or longer than 125 bytes."));
    // Compared unsigned and before the narrowing below, so a huge 64-bit length is refused here
    // and cannot turn into a negative size.
    if (length > quint64(maxPayload)) {
        frame.status = Status::TooLarge;
        return frame;
    }
    frame.payloadSize = qsizetype(length);
    // Bytes beyond the frame are allowed; the caller steps over size() to reach the next one.
    if (bytes.size() >= frame.size())
        frame.status = Status::Whole;
    return frame;
}

QByteArray WebSocketFrame::make(quint8 opcode, QByteArrayView payload, bool masked) {
    QByteArray frame;
    // 14 is the longest head: 2 bytes, 8 of length and 4 of key.
    frame.reserve(payload.size() + 14);
    frame.append(char(finalBit | opcode));
    const char mask = masked ? char(maskBit) : char(0);
    // The shortest form that fits is used: 125 bytes go in the second byte itself, while 200 is
    // written as 126 followed by 00 C8.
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
    if (!masked)
        return frame.append(payload);
    const quint32 key = QRandomGenerator::global()->generate();
    frame.append(reinterpret_cast<const char *>(&key), maskSize);
    // An offset and not a pointer, since appending the payload may move the buffer. The key is
    // then read back from the frame, just before the payload.
    const qsizetype start = frame.size();
    frame.append(payload);
    applyMask(frame.data() + start, payload.size(), frame.constData() + start - maskSize);
    return frame;
}

QByteArray WebSocketFrame::close(quint16 code, const QString &reason, bool masked) {
    char status[2];
    qToBigEndian<quint16>(code, status);
    return make(Close, QByteArray(status, 2) + reason.toUtf8().left(maxCloseReasonBytes), masked);
}

// The head must be the one read from these very bytes. Its mask bit and key stay in place, so the
// frame's size does not change.
void WebSocketFrame::unmask(char *frame, const WebSocketFrame &head) {
    if (head.masked)
        applyMask(frame + head.headSize, head.payloadSize, frame + head.headSize - maskSize);
}

// The payload must be unmasked by now, or it would end up masked twice. The new key overwrites the
// old one in the head; an unmasked frame has no room for a key and is left alone.
void WebSocketFrame::remask(char *frame, const WebSocketFrame &head) {
    if (!head.masked)
        return;
    char *key = frame + head.headSize - maskSize;
    const quint32 fresh = QRandomGenerator::global()->generate();
    std::memcpy(key, &fresh, maskSize);
    applyMask(frame + head.headSize, head.payloadSize, key);
}

bool WebSocketFrame::isUtf8(QByteArrayView text) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII, the most of any DevTools message, eight bytes at a time.
        quint64 word;
        // The size is tested before the copy, so nothing past the end is read. A set top bit in
        // any of the eight bytes sends the loop to the single-byte path.
        if (i + 8 <= size && (std::memcpy(&word, bytes + i, 8), (word & 0x8080808080808080ULL) == 0)) {
            i += 8;
            continue;
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = sequenceLength(bytes, i, size);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool WebSocketFrame::isValidCloseCode(quint16 code) {
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

WebSocketFrame::CloseAnswer WebSocketFrame::closeAnswer(QByteArrayView payload) {
    constexpr quint16 normal = 1000;
    constexpr quint16 protocolError = 1002;
    constexpr quint16 wrongData = 1007;
    // An empty close is legal and answered as normal, but a single byte cannot hold a code. A
    // payload of 03 E8 gives back 1000 with an empty fault.
    if (payload.isEmpty())
        return {normal, {}};
    if (payload.size() < 2)
        return {protocolError, QStringLiteral("A close frame's code is cut short.")};
    const quint16 code = qFromBigEndian<quint16>(payload.data());
    if (!isValidCloseCode(code))
        return {protocolError, QStringLiteral("A close frame has the invalid code %1.").arg(code)};
    if (!isUtf8(payload.sliced(2)))
        return {wrongData, QStringLiteral("A close frame's reason is not UTF-8.")};
    return {code, {}};
}
