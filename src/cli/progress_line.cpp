/*
 * Draws one line on the terminal again and again: each drawing returns to the first column, writes
 * the longest text that fits and erases what the last one left behind. Update and Show skip
 * drawings that come too soon, and Clear removes the line before other output. A signal handler
 * notes a resize, and the next drawing asks for the new width.
 */
#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace gpscard::cli {
namespace {

constexpr qint64 kRedrawMs = 100;
const QString kEraseToEnd = QStringLiteral("\x1b[K");

// The handler does no more than set this flag, as little else is allowed in a signal handler; the
// assertion below makes sure that setting it takes no lock.
std::atomic<bool> resized{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void NoteResize(int) { resized.store(true); }

void WatchResizes() {
    // A static initialiser runs once, so several progress lines install a single handler.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = NoteResize;
        sigemptyset(&action.sa_mask);
        // Without SA_RESTART a resize could make a slow read or write fail with EINTR.
        action.sa_flags = SA_RESTART;
        return ::sigaction(SIGWINCH, &action, nullptr) == 0;
    }();
    (void)installed;
}

// The terminal's columns; 0 when `fd` is no terminal or tells none.
int TerminalWidth(int fd) {
    struct winsize size {};
    if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

}  // namespace

// Expects the forms from longest to shortest. At width 80 a form may have 79 characters; if none
// fits, the last is cut. An unknown width (0) gives the first form uncut.
QString FittingLine(const QStringList& forms, int width) {
    if (forms.isEmpty()) return {};
    // The last column is left free: a terminal that wraps at it would put
    // the cursor on the next line.
    const int room = width > 1 ? width - 1 : width;
    if (room <= 0) return forms.front();
    for (const QString& form : forms)
        if (form.size() <= room) return form;
    return forms.back().left(room);
}

ProgressLine::ProgressLine(const Messages& messages, bool enabled, int terminalFd)
    : messages_(messages), enabled_(enabled), terminalFd_(terminalFd) {
    if (!enabled_) return;
    WatchResizes();
    width_ = TerminalWidth(terminalFd_);
}

int ProgressLine::Width() {
    // Takes the flag and clears it in one step, so a resize that arrives during the query is kept
    // for the next drawing.
    if (resized.exchange(false)) width_ = TerminalWidth(terminalFd_);
    return width_;
}

void ProgressLine::Update(const QString& what, int64_t done, int64_t total, const QString& unit) {
    if (!enabled_) return;
    // The last state is drawn even within the 100 ms, so the line doesn't stop at an older count.
    const bool last = done >= total;
    if (shown_ && !last && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < kRedrawMs) return;
    // Rounds down: 199 of 200 shows 99%. A total of 0 counts as done and avoids the division.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    Show(QStringList{QStringLiteral("%1: %2 of %3 %4 (%5%)")
                         .arg(what)
                         .arg(done)
                         .arg(total)
                         .arg(unit)
                         .arg(percent),
                     QStringLiteral("%1: %2%").arg(what).arg(percent)},
         true);
}

void ProgressLine::Show(const QString& text, bool now) { Show(QStringList{text}, now); }

void ProgressLine::Show(const QStringList& forms, bool now) {
    if (!enabled_) return;
    if (shown_ && !now && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < kRedrawMs) return;
    sinceDrawn_.start();
    messages_.Write(u'\r' + FittingLine(forms, Width()) + kEraseToEnd);
    shown_ = true;
}

void ProgressLine::Clear() {
    // Writes nothing if no line stands. The next Update or Show then draws at once, whatever the
    // time since the last.
    if (!shown_) return;
    messages_.Write(u'\r' + kEraseToEnd);
    shown_ = false;
}

bool ProgressWanted(bool forceOn, bool forceOff, int stderrFd) {
    if (forceOff) return false;
    if (forceOn) return true;
    return ::isatty(stderrFd) == 1;
}

}  // namespace gpscard::cli
