#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

#include "card/sector_source.h"
#include "card/source_bytes.h"

namespace gpscard {

// Finding pictures by their bytes alone. Every picture on the card begins at
// a sector boundary and runs on in one piece, so a candidate is a sector
// whose bytes begin FF D8 FF, and its end is where its structure ends: the
// walk steps over segments by their lengths (an EXIF thumbnail inside an
// APP1 segment with its own SOI and EOI is passed over) and over every
// scan's data to the EOI marker, never to the first FF D9.

// Sectors first..last, numbered from 1.
struct SectorRun {
    int64_t first = 0;
    int64_t last = 0;
};

// Where the JPEG that begins at the first byte of `bytes` ends.
struct JpegEnd {
    enum class Kind {
        Whole,   // the walk reached its EOI marker
        Cut,     // the source (or the room given) ended first
        Broken,  // a segment is no segment, or another picture's SOI came first
    };
    Kind kind = Kind::Broken;
    uint64_t end = 0;  // just past the EOI; else where the walk stopped
};
// Reads no further than `maxBytes` from the first sector on.
JpegEnd FindJpegEnd(SourceBytes& bytes, uint64_t maxBytes);

struct CarvedPicture {
    int64_t firstSector = 0;
    JpegEnd end;
    bool decodes = false;  // whole, and libjpeg decodes it clean
    // The bytes from the first sector on: at least up to `end.end` and the
    // rest of that sector, where the source holds them.
    QByteArray data;
    std::vector<int64_t> unreadable;  // sectors that could not be read (zeros in `data`)
    int64_t LastSector() const;
};

// Every candidate in `scan`, outside the sectors of `covered` (sorted, not
// overlapping), in sector order. A candidate that decodes takes its
// sectors: the next is looked for after them; after any other the search
// goes on with the next sector. The decoding is spread over `threads`
// threads (0: one per core), beside the reading; `visit` is called on the
// calling thread.
// `tick`, when given, is called before each read of the scan and before
// each picture is handed out; it may throw to end the carving.
void CarvePictures(SectorSource& source, SectorRun scan, const std::vector<SectorRun>& covered,
                   const std::function<void(CarvedPicture&)>& visit, int threads = 0,
                   const std::function<void()>& tick = {});

// A picture is read into memory whole to be walked and decoded; past this
// size a candidate counts as cut.
constexpr uint64_t kMaxCarvedBytes = 64 * 1024 * 1024;

}  // namespace gpscard
