#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <cstdint>
#include <vector>

namespace gpscard::bench {

// What each command is measured against: the same work done the plainest
// way, without the form.

// Decodes the Master-TOC and entries 1..EntryCount of a loaded image and
// formats the report lines of each and, for the entries that give a point,
// the GPX and table lines.
struct TrackLines {
    QByteArrayList report;
    QByteArrayList gpx;
    QByteArrayList table;
};
TrackLines DecodeAndFormatTrack(const QByteArray& image);

// The listing of entries 1..EntryCount: a header line, the entry's report
// lines and two empty lines each, written to `to` as CR LF lines.
QByteArrayList DecodeAndFormatListing(const QByteArray& image);
void WriteLines(const QByteArrayList& lines, const QString& to);

// libjpeg with nothing around it, in memory.
struct RawPicture {
    int width = 0;
    int height = 0;
    bool progressive = false;
    std::vector<uint8_t> rgb;
};
// At `eighths` / 8 of the size (libjpeg's scale_num over 8) when asked.
RawPicture BareDecode(const QByteArray& jpeg, int eighths = 8);
// Quality 90, baseline-compatible tables, progressive when asked.
QByteArray BareEncode(const RawPicture& picture, bool progressive);

}  // namespace gpscard::bench
