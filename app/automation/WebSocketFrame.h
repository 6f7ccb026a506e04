#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One frame of the WebSocket wire format as the relay reads it: its head is looked at where it lies
// in the read buffer, so that a frame passed on is written from there and never rebuilt.
struct WebSocketFrame {
    enum Opcode : quint8 {
        Continuation = 0x0,
        Text = 0x1,
        Binary = 0x2,
        Close = 0x8,
        Ping = 0x9,
        Pong = 0xA
    };
    enum class Status { Incomplete, Whole, Malformed, TooLarge };
    // The close codes the relays send (RFC 6455, 7.4.1).
    enum CloseCode : quint16 {
        CloseNormal = 1000,
        CloseGoingAway = 1001,
        CloseProtocolError = 1002,
        CloseUnsupportedData = 1003,
        CloseWrongData = 1007,
        ClosePolicyViolated = 1008,
        CloseTooBig = 1009
    };

    Status status = Status::Incomplete;
    bool final = false;
    quint8 opcode = 0;
    bool masked = false;
    qsizetype headSize = 0;
    qsizetype payloadSize = 0;
    QString fault;

    // The frame at the start of the bytes; payloads over maxPayload are refused before they arrive.
    static WebSocketFrame read(QByteArrayView bytes, qint64 maxPayload);
    // A whole frame of one message, masked with a random key when it goes to a server.
    static QByteArray make(quint8 opcode, QByteArrayView payload, bool masked);
    static QByteArray close(quint16 code, const QString &reason, bool masked);
    // Unmasks the frame's payload where it lies, so that it can be read in place.
    static void unmask(char *frame, const WebSocketFrame &head);
    // Masks an unmasked frame's payload where it lies with a fresh random key, to be sent on.
    static void remask(char *frame, const WebSocketFrame &head);
    // Whether the bytes are well-formed UTF-8, as a text message must be.
    static bool isUtf8(QByteArrayView bytes);
    // Whether a close frame may carry the code: the protocol's own codes, the registered ones and
    // those of applications; never 1005, 1006 or 1015, which stand for no code on the wire.
    static bool isValidCloseCode(quint16 code);
    // How a peer's close frame is answered: with its own code when a close frame may carry it, else
    // with the protocol's fault (a reason saying which).
    struct CloseAnswer {
        quint16 code;
        QString fault;
    };
    static CloseAnswer closeAnswer(QByteArrayView payload);

    qsizetype size() const { return headSize + payloadSize; }
    bool isControl() const { return opcode & 0x8; }
};
