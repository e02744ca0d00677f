#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "cli/messages.h"

namespace gpscard::cli {

// The one line on stderr that long work rewrites in place ("\r" and an
// erase to the end of the line). Redrawn at most every 100 ms, so a loop may
// call Update for every sector. On a terminal the line is kept narrower than
// the terminal's width, read again after SIGWINCH: a line that wrapped would
// leave a line behind at every redraw.
class ProgressLine {
public:
    // `terminalFd` is where the width is asked; -1 for none (no limit).
    ProgressLine(const Messages& messages, bool enabled, int terminalFd = 2);
    ~ProgressLine() { Clear(); }

    // "what: done of total unit (percent)".
    void Update(const QString& what, int64_t done, int64_t total, const QString& unit);
    // A line of the caller's own; `now` draws it even within 100 ms.
    void Show(const QString& text, bool now = false);
    // The same line in forms from the longest to the shortest: the first
    // that fits is drawn, else the shortest cut to the width.
    void Show(const QStringList& forms, bool now = false);
    // Removes the line, so that messages after it start at the left edge.
    void Clear();

    // Columns a line may take; 0 when there is no limit.
    int Width();

private:
    const Messages& messages_;
    bool enabled_;
    int terminalFd_;
    int width_ = 0;
    bool shown_ = false;
    QElapsedTimer sinceDrawn_;
};

// The form of `forms` that fits `width` columns (0: no limit), the last one
// cut when none does.
QString FittingLine(const QStringList& forms, int width);

// Whether to draw it: forced by --progress or --no-progress, else only when
// stderr is a terminal.
bool ProgressWanted(bool forceOn, bool forceOff, int stderrFd = 2);

}  // namespace gpscard::cli
