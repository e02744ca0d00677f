/*
 * Joins fields into one tab-separated line, escaping each first so that the only raw tabs are the
 * separators.
 */
#include "cli/table_out.h"

#include "cli/terminal_text.h"

namespace gpscard::cli {

QByteArray TsvField(const QByteArray& text) { return TerminalText(text); }

void WriteTsvRow(DataOut& out, const QList<QByteArray>& fields) {
    QByteArray row;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) row += '\t';
        row += TsvField(fields[i]);
    }
    out.Line(row);
}

}  // namespace gpscard::cli
