/*
 * Builds each output line whole before handing it to DataOut: fields are escaped first and the
 * tabs added after, so a raw tab in a row is always a column border.
 */
#include "cli/table_out.h"

#include <QJsonDocument>

namespace gpscard::cli {

QByteArray TsvField(const QByteArray& text) {
    QByteArray field;
    field.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t':
                field += "\\t";
                break;
            case '\n':
                field += "\\n";
                break;
            case '\r':
                field += "\\r";
                break;
            // Doubled so that a stored backslash followed by n stays distinct from an escaped line
            // end.
            case '\\':
                field += "\\\\";
                break;
            default:
                field += c;
        }
    }
    return field;
}

void WriteTsvRow(DataOut& out, const QList<QByteArray>& fields) {
    QByteArray row;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) row += '\t';
        row += TsvField(fields[i]);
    }
    out.Line(row);
}

void WriteJsonLine(DataOut& out, const QJsonObject& object) {
    out.Line(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace gpscard::cli
