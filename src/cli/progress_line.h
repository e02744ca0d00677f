#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>

#include "cli/messages.h"

namespace gpscard::cli {

// The one line on stderr that long work rewrites in place ("\r" and an
// erase to the end of the line). Redrawn at most every 100 ms, so a loop may
// call Update for every sector.
class ProgressLine {
public:
    ProgressLine(const Messages& messages, bool enabled) : messages_(messages), enabled_(enabled) {}
    ~ProgressLine() { Clear(); }

    // "what: done of total unit (percent)".
    void Update(const QString& what, int64_t done, int64_t total, const QString& unit);
    // A line of the caller's own; `now` draws it even within 100 ms.
    void Show(const QString& text, bool now = false);
    // Removes the line, so that messages after it start at the left edge.
    void Clear();

private:
    const Messages& messages_;
    bool enabled_;
    bool shown_ = false;
    QElapsedTimer sinceDrawn_;
};

// Whether to draw it: forced by --progress or --no-progress, else only when
// stderr is a terminal.
bool ProgressWanted(bool forceOn, bool forceOff, int stderrFd = 2);

}  // namespace gpscard::cli
