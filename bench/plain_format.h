#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace gpscard::bench {

// The entry commands' work done the plainest way: fields read straight from
// the image bytes, numbers written with std::to_chars into one growing
// buffer per output, no line lists, no form. The texts are the program's
// byte for byte (the bench checks them), so they are what the program's
// loops are measured against.

// The GPS export of entries 1..EntryCount: the report of every entry as the
// memo holds it, the GPX file and the text table (hours converted to
// Central European time, as the form's defaults have it).
struct PlainTrack {
    std::string report;
    std::string gpx;
    std::string table;
};
// Into `track`, whose buffers are emptied but kept, as the memos keep theirs.
void FormatTrackPlainly(const QByteArray& image, PlainTrack& track);

// The listing of entries 1..EntryCount: a header line, the entry's report
// lines and two empty lines each, all CR LF.
void FormatListingPlainly(const QByteArray& image, std::string& text);

// Writes `bytes` to `path` with one write.
void WriteInOneGo(const std::string& bytes, const QString& path);

}  // namespace gpscard::bench
