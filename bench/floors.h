#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <cstdint>
#include <vector>

namespace gpscard::bench {

// What each command is measured against: the same work done the plainest
// way, without the form.

// Reads the file whole into memory and writes it out to `to`.
void CopyFileThroughMemory(const QString& from, const QString& to);

// Reads sectors 1..lastSector of `device` with one descriptor and 512-byte
// reads, in order, and writes them to `to` through a buffered stream; of the
// last sector only `lastSectorBytes`.
void CopyDeviceSectors(const QString& device, int64_t lastSector, int lastSectorBytes,
                       const QString& to);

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

// Reads the file into memory with one read; returns the bytes read.
int64_t ReadFileWithOneRead(const QString& path);

// libjpeg with nothing around it, in memory.
struct RawPicture {
    int width = 0;
    int height = 0;
    bool progressive = false;
    std::vector<uint8_t> rgb;
};
RawPicture BareDecode(const QByteArray& jpeg);
// Quality 90, baseline-compatible tables, progressive when asked.
QByteArray BareEncode(const RawPicture& picture, bool progressive);

}  // namespace gpscard::bench
