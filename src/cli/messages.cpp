/*
 * Writes the program's two output streams with opposite habits. Messages flushes after each write,
 * so that a line is seen at once, and its Fail methods end a command by throwing CommandExit with
 * the exit status. DataOut leaves data in the stdio buffer and remembers a failure until Finish is
 * asked, so Finish must be called before the result counts.
 */
#include "cli/messages.h"

#include <cerrno>
#include <csignal>

#include "cli/terminal_text.h"

namespace gpscard::cli {

const QString kProgramName = QStringLiteral("gpscard-cli");

void Messages::Say(const QString& text) const {
    // An empty source would leave a bare ": " in front of the text.
    if (source_.isEmpty()) return SayPlain(text);
    WriteLine(TerminalText(source_) + ": " + TerminalText(text));
}

void Messages::SayPlain(const QString& text) const { WriteLine(TerminalText(text)); }

void Messages::SayPermissionRemedies() const {
    SayPlain(QStringLiteral(
        "to read it anyway: join the disk group (sudo usermod -aG disk $USER, then log in again)"));
    SayPlain(
        QStringLiteral("or: a udev rule that gives the card reader alone to a group of yours "
                       "(/etc/udev/rules.d/70-gpscard.rules, see the README)"));
    SayPlain(QStringLiteral(
        "or: run the udisks2 disk service and a password prompt (polkit agent), as desktops do"));
}

void Messages::Fail(const QString& text, int status) const {
    Say(text);
    // The throw unwinds the command, so objects on its stack, such as an uncommitted OutputTarget,
    // are cleaned up on the way.
    throw CommandExit{status};
}

void Messages::FailPlain(const QString& text, int status) const {
    SayPlain(text);
    throw CommandExit{status};
}

void Messages::FailUsage(const QString& text, const QString& command) const {
    SayPlain(text);
    FailPlain(command.isEmpty() ? QStringLiteral("try 'gpscard-cli --help'")
                                : QStringLiteral("try 'gpscard-cli %1 --help'").arg(command),
              kExitUsage);
}

void Messages::WriteLine(const QByteArray& escaped) const {
    WriteBytes(kProgramName.toUtf8() + ": " + escaped + '\n');
}

void Messages::Write(const QString& text) const { WriteBytes(text.toUtf8()); }

void Messages::WriteBytes(const QByteArray& bytes) const {
    // A null stream makes the object silent, yet the Fail methods still throw.
    if (!stream_) return;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream_);
    std::fflush(stream_);
}

void DataOut::KeepGoingWhenReaderLeaves() {
    // Without this the first write after the reader left would end the
    // program in the middle of a picture.
    std::signal(SIGPIPE, SIG_IGN);
    readerMayLeave_ = true;
}

bool DataOut::ReaderLeft() {
    // Reads the errno of the stdio call that just failed, so nothing may run between that call and
    // this test. Any other error, such as a full disk, stays a failure.
    if (!readerMayLeave_ || errno != EPIPE) return false;
    readerLeft_ = true;
    return true;
}

void DataOut::Write(const QByteArray& bytes) {
    // Once the reader has left, all further data is dropped without trying.
    if (bytes.isEmpty() || readerLeft_) return;
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream_) !=
            static_cast<size_t>(bytes.size()) &&
        !ReaderLeft())
        failed_ = true;
}

void DataOut::Line(const QByteArray& bytes) {
    Write(bytes);
    if (!readerLeft_ && std::fputc('\n', stream_) == EOF && !ReaderLeft()) failed_ = true;
}

bool DataOut::Finish() {
    if (readerLeft_) return !failed_;
    // Buffered data may meet its first error only in this flush; ferror also catches one from an
    // earlier write.
    if ((std::fflush(stream_) != 0 || std::ferror(stream_)) && !ReaderLeft()) failed_ = true;
    return !failed_;
}

}  // namespace gpscard::cli
