#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <initializer_list>

// The system log: every entry to standard error, and to a file when one is set. Every entry, from
// the container, a page's console or the toolkit, passes through write(const Entry &), where sinks
// (tests, tools) see it.
class Log {
public:
    enum class Origin { Container, Page, Toolkit, Engine };
    enum class Level { Debug, Info, Warning, Error };

    struct Entry {
        Origin origin = Origin::Container;
        Level level = Level::Info;
        // As given: a container line as its format made it, a page's message unchanged.
        QString text;
        // Where a page's message came from ("demo/page.js:12"); empty when unknown.
        QString location;
        // Kept out of the terminal unless verbose (toolkit noise, view dumps); the file has it.
        bool detail = false;
    };

    using Sink = std::function<void(const Entry &entry, const QString &line)>;

    static void write(const QString &line);
    static void write(const Entry &entry);
    // A container line that only a verbose terminal shows.
    static void writeDetail(const QString &line);
    // The entry as one log line: container lines as they are, page and toolkit lines marked.
    static QString render(const Entry &entry);

    // Fills a format text of the system: %@ a text (an absent value prints (null)), %d and %ld an
    // integer, %f a number with six decimals, %% a percent sign. A text longer than
    // payloadLimit is cut, and its length is shown.
    static QString format(const QString &pattern, const QVariantList &values);
    static QString format(const QString &pattern, std::initializer_list<QVariant> values) {
        return format(pattern, QVariantList(values));
    }
    static void print(const QString &pattern, std::initializer_list<QVariant> values) {
        write(format(pattern, values));
    }
    static constexpr qsizetype payloadLimit = 2000;
    static QString shortened(const QString &text, qsizetype limit = payloadLimit);

    static bool setFile(const QString &path);
    // Whether lines go to standard error (on unless a tool that floods the log turns it off).
    static void setStandardError(bool enabled);
    // The descriptor that stands for the terminal's standard error, once standard error itself is
    // read by the log (EngineOutput).
    static void setTerminal(int descriptor);
    // Writes text to the terminal's standard error at once, outside the log (usage errors, the
    // automation endpoint's token).
    static void writeToTerminal(const QByteArray &text);
    // Verbose: detail entries reach the terminal too.
    static void setVerbose(bool verbose);
    // Colours warnings and errors on standard error; on by default when it is a terminal.
    static void setColour(bool colour);
    // Routes the toolkit's own messages (qWarning and the like, from any thread) into the log.
    static void captureToolkitMessages();

    // Every entry with its rendered line; returns an id for removeSink. A sink must not log.
    static int addSink(Sink sink);
    static void removeSink(int id);
};
