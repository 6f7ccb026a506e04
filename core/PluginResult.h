#pragma once

#include <QString>
#include <QVariant>

// One answer to a page: a status, a message handed to the page's callback, and whether the page
// keeps the callback for further results.
class PluginResult {
public:
    enum Status {
        NO_RESULT = 0,
        OK = 1,
        CLASS_NOT_FOUND = 2,
        ILLEGAL_ACCESS = 3,
        INSTANTIATION_ERROR = 4,
        MALFORMED_URL = 5,
        IO_ERROR = 6,
        INVALID_ACTION = 7,
        JSON_ERROR = 8,
        ERROR = 9,
    };

    // A result with no message carries the status text ("OK" for OK).
    static PluginResult withStatus(Status status);
    static PluginResult withStatus(Status status, const QVariant &message);
    static QString statusText(Status status);

    Status status() const { return status_; }
    const QVariant &message() const { return message_; }
    bool keepCallback() const { return keepCallback_; }
    void setKeepCallback(bool keep) { keepCallback_ = keep; }

    // The message as one JSON value: a text as a string, a map as an object, a list as an array,
    // a boolean, a number, or null for none.
    QString encodedMessage() const;

private:
    PluginResult(Status status, const QVariant &message) : status_(status), message_(message) {}

    Status status_;
    QVariant message_;
    bool keepCallback_ = false;
};
