#include "cli/progress_line.h"

#include <unistd.h>

namespace gpscard::cli {
namespace {

constexpr qint64 kRedrawMs = 100;
const QString kEraseToEnd = QStringLiteral("\x1b[K");

}  // namespace

void ProgressLine::Update(const QString& what, int64_t done, int64_t total, const QString& unit) {
    if (!enabled_) return;
    const bool last = done >= total;
    if (shown_ && !last && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < kRedrawMs) return;
    sinceDrawn_.start();
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    messages_.Write(QStringLiteral("\r%1: %2 of %3 %4 (%5%)%6")
                        .arg(what)
                        .arg(done)
                        .arg(total)
                        .arg(unit)
                        .arg(percent)
                        .arg(kEraseToEnd));
    shown_ = true;
}

void ProgressLine::Show(const QString& text, bool now) {
    if (!enabled_) return;
    if (shown_ && !now && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < kRedrawMs) return;
    sinceDrawn_.start();
    messages_.Write(u'\r' + text + kEraseToEnd);
    shown_ = true;
}

void ProgressLine::Clear() {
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
