// Running the programs people read pictures and tracks with, and making
// small JPEGs, for the geo tests.
#pragma once

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

#include "card/card_layout.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {

// Gives the geo tests their outside help: it runs command line programs, makes pictures and card
// entries to feed them, and turns their CSV output into rows. A test first asks for missing
// programs, then writes its input to a file, runs the tool and looks at the captured result.
// Failures come back as values, such as an unfinished run or an empty byte array, so the caller
// has to check them.
struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};

inline ToolRun RunTool(const QString& program, const QStringList& arguments) {
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    // False after two minutes, and also when the program could not start. The caller then gets the
    // defaults: not finished, exit code -1 and no output.
    if (!process.waitForFinished(120'000)) return run;
    // A crashed program counts as not finished; its exit code means nothing then.
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Gives the first name not found in the search path, or an empty string when all are there.
inline QString MissingTool(const QStringList& names) {
    for (const QString& name : names)
        if (QStandardPaths::findExecutable(name).isEmpty()) return name;
    return {};
}

// A picture with some structure, so a changed scan shows in the pixels.
inline QByteArray MakeJpeg(int width, int height, bool progressive = false) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter painter(&image);
    painter.setPen(Qt::yellow);
    // The lines lean across the picture and cross in the middle. At 40 by 30 there are six, the
    // last from (35, 0) to (5, 30).
    for (int i = 0; i < width; i += 7) painter.drawLine(i, 0, width - i, height);
    // Painting must end before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array.
inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The card stores single-precision reals; entries hold them widened.
inline TocEntry Entry(float north, float east, float altitude, std::array<int, 3> date, int hour,
                      int minute, int second) {
    // The date is day, month and two-digit year. The casts keep impossible values such as hour 25,
    // which tests rely on, but 256 would wrap to 0.
    return fixtures::StoredEntry(fixtures::NamedEntry("BILDER", "PICT0001")
                                     .Date(static_cast<uint8_t>(date[0]),
                                           static_cast<uint8_t>(date[1]),
                                           static_cast<uint8_t>(date[2]))
                                     .Time(static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                                           static_cast<uint8_t>(second))
                                     .Position(north, east, altitude));
}

// Rows of gpsbabel's unicsv output as header name → field.
// The fields of one CSV line: commas inside double quotes are the field's,
// and a doubled quote there is one quote.
inline QList<QByteArray> CsvFields(const QByteArray& line) {
    // Starting with one empty field keeps last() valid from the first character; an empty line
    // gives one empty field. The line a,"b,""c""" gives two fields: a, and b,"c" with its quotes.
    QList<QByteArray> fields{QByteArray()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // This has to come before the plain quote case, which would take the pair for an end and a
        // new start of quoting. Outside quotes a pair is just that, and adds nothing.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.last() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.append(QByteArray());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

inline std::vector<std::map<QByteArray, QByteArray>> UnicsvRows(const QByteArray& text) {
    std::vector<std::map<QByteArray, QByteArray>> rows;
    // Lines are cut before quotes are looked at, so a field must not contain a line break.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.isEmpty()) return rows;
    const QList<QByteArray> header = CsvFields(lines.first().trimmed());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = CsvFields(lines[i].trimmed());
        std::map<QByteArray, QByteArray> row;
        // A line shorter than the header leaves its last names out of the row instead of giving
        // them empty values; fields beyond the header are dropped.
        for (qsizetype k = 0; k < header.size() && k < fields.size(); ++k)
            row[header[k]] = fields[k];
        rows.push_back(row);
    }
    return rows;
}

}  // namespace gpscard::testing
