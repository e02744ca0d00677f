#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

#include "cli/exit_codes.h"

namespace gpscard::cli {

extern const QString kProgramName;

// Messages go to stderr, each on a line of its own, as
// "gpscard-cli: SOURCE: text" once a source is known, else "gpscard-cli: text".
// Without a stream nothing is said. The text and the source are escaped as
// TerminalText escapes them: a name from the card or the command line
// reaches the terminal as characters, never as its controls.
class Messages {
public:
    explicit Messages(std::FILE* stream = stderr) : stream_(stream) {}
    void SetSource(const QString& source) { source_ = source; }
    const QString& Source() const { return source_; }

    void Say(const QString& text) const;
    // A line without the source, for messages about the command line.
    void SayPlain(const QString& text) const;
    // The three ways to be let read a card reader, one line each.
    void SayPermissionRemedies() const;
    // Says `text` (as Say, or as SayPlain) and ends the command with `status`.
    [[noreturn]] void Fail(const QString& text, int status = kExitFailed) const;
    [[noreturn]] void FailPlain(const QString& text, int status = kExitFailed) const;
    // A wrong command line: `text`, then where the help is, and status 2.
    [[noreturn]] void FailUsage(const QString& text, const QString& command = {}) const;
    // Raw text, such as the progress line; nothing added.
    void Write(const QString& text) const;

private:
    void WriteLine(const QByteArray& escaped) const;
    void WriteBytes(const QByteArray& bytes) const;

    std::FILE* stream_;
    QString source_;
};

// Data for stdout. Buffered; Finish() tells whether everything reached it.
class DataOut {
public:
    explicit DataOut(std::FILE* stream = stdout) : stream_(stream) {}
    void Write(const QByteArray& bytes);
    void Line(const QByteArray& bytes);
    bool Finish();
    // For a command whose data on stdout only tells what it did (extract):
    // when the reader goes away (`| head`), the rest is left unprinted and
    // the job goes on, its exit status as it would be without the pipe.
    void KeepGoingWhenReaderLeaves();

private:
    // Whether a failed write means the reader left and that is let pass.
    bool ReaderLeft();

    std::FILE* stream_;
    bool failed_ = false;
    bool readerMayLeave_ = false;
    bool readerLeft_ = false;
};

}  // namespace gpscard::cli
