#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace gpscard {

class SectorSource;

// Nothing past the end of the sector source is read, and nothing is made up
// for it. A file that is no card can claim 2^31 - 1 entries or a picture of
// 2^31 sectors; decoding zeros for all of them would take hours and fill the
// memory. On a source of known length (an image, a device whose size can be
// told) the loops stop where the source ends:
//  - a loop over entries reads the first entry whose record starts at or
//    past the end (it decodes as zeros) and stops there: every later entry
//    lies further on;
//  - a copy of sectors reads the first sector of a run that lies wholly
//    outside the source (numbered below 1, or starting at or past its end),
//    which reports it as unreadable, and leaves out the rest of the run with
//    one line that names it.
// Whatever the source holds is read.

// Byte offset of TOC entry n's record in the card; nothing for n below 0,
// which names no slot.
std::optional<int64_t> EntryRecordOffset(int64_t n);
// Whether entry n's record starts at or past the end of `sourceBytes`.
bool EntryPastEnd(int64_t n, int64_t sourceBytes);

// Whether sector n lies wholly outside a source of `sourceBytes` (of unknown
// length: only below 1).
bool SectorOutside(int64_t n, std::optional<int64_t> sourceBytes);
// For sector k of a copy of first..last: when k and the sector before it
// (also part of the copy) both lie outside the source on the same side, the
// last sector of that outside run within the copy, which is to be left out
// from k on; nothing when k is to be read.
std::optional<int64_t> SkippedSectors(int64_t k, int64_t first, int64_t last,
                                      std::optional<int64_t> sourceBytes);

// Stops a loop over entries at the end of the source. Measures the source
// once, when the loop starts.
class EntryLoopEnd {
public:
    explicit EntryLoopEnd(SectorSource& source);
    // Whether the loop goes on to entry n: false once an entry before it in
    // the loop lay wholly past the end.
    bool Reaches(int64_t n);
    // After the loop: the entry it stopped at, if it left entries out.
    std::optional<int64_t> StoppedAt() const;

private:
    // The first entry number whose record starts at or past the end.
    std::optional<int64_t> firstEntryPastEnd_;
    std::optional<int64_t> firstPastEnd_;
    bool stopped_ = false;
};

}  // namespace gpscard
