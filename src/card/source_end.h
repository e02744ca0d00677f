#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace gpscard {

class TForm1;

// Nothing past the end of the sector source is read, and nothing is made up
// for it. A card that is no card can claim 2^31 - 1 entries or a picture of
// 2^31 sectors; on a source of known length the loops stop where the source
// ends instead of decoding zeros for hours:
//  - a loop over entries stops at the first entry whose record starts at or
//    past the end (every later entry lies further on);
//  - a copy of sectors leaves out the sectors that lie wholly outside the
//    source (numbered below 1, or starting at or past its end) and names
//    them once.
// A source the card could fill is read exactly as before: entries and
// sectors within it, also partly readable ones, are all read.

// Byte offset of TOC entry n's record in the card; nothing for n below 0,
// which names no slot.
std::optional<int64_t> EntryRecordOffset(int64_t n);
// Whether entry n's record starts at or past the end of `sourceBytes`.
bool EntryPastEnd(int64_t n, int64_t sourceBytes);

struct SectorSpan {
    int64_t first = 1;
    int64_t last = 0;
    bool empty() const { return last < first; }
    friend bool operator==(const SectorSpan&, const SectorSpan&) = default;
};
// The sectors first..last split by a source of `sourceBytes` (of unknown
// length: every sector from 1 on counts as held): those it holds, and the
// parts before its start and past its end, when there are any.
struct SourceSectors {
    SectorSpan held;
    std::optional<SectorSpan> before, after;
};
SourceSectors SectorsOnSource(int64_t first, int64_t last, std::optional<int64_t> sourceBytes);

// "Einträge ab 9 liegen hinter dem Ende des Quellmediums und wurden nicht gelesen."
QString EntriesPastEndText(int64_t firstEntry);
// "Sektoren 5 bis 9 liegen außerhalb des Quellmediums und wurden nicht kopiert."
// ("Sektor 5 liegt ..." for one sector), CP1252 for the report memo.
QByteArray SectorsOutsideLine(int64_t first, int64_t last);
// "Imageerstellung beendet - Sektoren ab 41 liegen hinter dem Ende des
// Quellmediums und fehlen im Image."
QString ImagePastEndText(int64_t firstSector);

// The length of what the sector source reads: the loaded image in image
// mode, else the selected drive's device.
std::optional<int64_t> SourceByteCount(TForm1& form);
// The selected drive's size, whatever the mode: image creation reads the drive.
std::optional<int64_t> DriveByteCount(TForm1& form);

// Stops a loop over entries at the end of the source. Measures the source
// once, when the loop starts.
class EntryLoopEnd {
public:
    explicit EntryLoopEnd(TForm1& form);
    // False for entry n once it lies wholly past the end; the loop then stops.
    bool Reaches(int64_t n);
    // After the loop: the status text that says where it stopped, if it did.
    void Report(TForm1& form) const;

private:
    std::optional<int64_t> sourceBytes_;
    std::optional<int64_t> stoppedAt_;
};

}  // namespace gpscard
