#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "card/sector_copy.h"
#include "card/sector_source.h"

namespace gpscard {

// Reading a card without a window: the Master-TOC, the entries and the
// pictures, by the same rules the window's commands follow.

// Sector 2, decoded. A sector that can't be read decodes as zeros.
MasterToc ReadMasterToc(SectorSource& source);
// Entry n with its stored (universal) hour. A number below 0 names no slot
// and decodes as zeros, as does an entry the source can't read; `read`, when
// given, tells whether its record came.
TocEntry ReadTocEntry(SectorSource& source, int32_t n, bool* read = nullptr);

// The first and last entry of a loop over entries. `all` (the window's "Alle
// Elemente lesen") reads 1..count; otherwise from..to, each limited to count.
struct EntryRange {
    int32_t first = 0;
    int32_t last = 0;

    // last - first in 32-bit arithmetic: a card claiming INT32_MIN entries
    // wraps round instead of overflowing.
    int32_t Span() const {
        return static_cast<int32_t>(static_cast<uint32_t>(last) - static_cast<uint32_t>(first));
    }
};
EntryRange LimitEntryRange(int32_t count, bool all, int32_t from, int32_t to);

// Whether an entry is a picture: its folder is "BILDER".
bool IsPictureEntry(const TocEntry& entry);

// The sectors of an entry's file: StartSector + 1 .. EndSector + 1, the last
// one up to byte index EndSegmentBytes - 2. A value outside 32 bits raises
// the integer error with its text, as in the window's edit fields.
struct PictureExtent {
    int32_t firstSector = 0;
    int32_t lastSector = 0;
    int32_t lastByteIndex = 0;
};
PictureExtent PictureExtentOf(const TocEntry& entry);

// How much of a picture the source holds: all of it, with as much of its
// last sector as the picture takes (and a picture of no sectors); none, as
// its first sector lies outside; or only a part, as the source ends inside.
enum class PictureHeld { Whole, None, Part };
PictureHeld HowMuchHeld(SectorSource& source, const PictureExtent& extent);

// The stable code of a copy problem, as the command line tells it:
// "sector_unreadable", "run_failed" or "sectors_outside".
const char* ProblemCode(CopyProblem::Kind kind);

// How a picture is copied: in runs of up to 4 MiB from its first sector,
// a run that can't be read whole again sector by sector, an unreadable
// sector as zeros; a mapped image's runs as mapped pieces when the sink
// writes a file (`mapped`).
CopyPolicy PictureCopyPolicy(bool mapped);

// Copies the sectors of `extent`, the last one up to its last byte index,
// by PictureCopyPolicy.
CopyResult CopyPictureSectors(SectorSource& source, const PictureExtent& extent, CopySink& sink,
                              bool mapped);

// For a sink that holds a picture whole in memory, where the program reads
// it: its runs are read straight into `bytes` (Room), sectors read one by
// one are appended; the mapping of an image is not asked for, since the
// program may not read a mapping's bytes itself. `bytes` is emptied first
// and keeps its room.
class HeldPicture {
public:
    explicit HeldPicture(QByteArray& bytes);
    uint8_t* Room(size_t size);
    void Write(const uint8_t* data, size_t size);
    // The picture's bytes so far, without what a run read past them.
    QByteArray& Bytes();

private:
    QByteArray& bytes_;
    qsizetype held_ = 0;
};

// A picture's bytes, held whole, and the problems met on the way.
struct PictureBytes {
    QByteArray bytes;
    std::vector<CopyProblem> problems;
};

// The bytes of a picture entry's file, read from `source`.
PictureBytes ReadPictureBytes(SectorSource& source, const TocEntry& entry);

// Where a loop over entries ended.
struct EntriesRead {
    // The entry whose record lay wholly past the end of the source, when the
    // loop stopped there and left later entries out.
    std::optional<int64_t> stoppedAt;
};

// A card read from an image file or a drive, read-only.
class CardReader {
public:
    explicit CardReader(std::unique_ptr<SectorSource> source);

    // An image file, read in place. Raises the file open error when it
    // can't be opened.
    static std::unique_ptr<CardReader> OpenImage(const QString& path);
    // A drive (a device path) read through `device`, which must outlive the
    // reader; the real device reader falls back to udisks2 where the user
    // may not open the device.
    static std::unique_ptr<CardReader> OpenDrive(DeviceReader& device, const QString& path);
    // A block or character device is read as a drive, anything else as an
    // image file.
    static std::unique_ptr<CardReader> Open(const QString& path, DeviceReader& device);

    SectorSource& Source() { return *source_; }

    MasterToc ReadMasterToc() { return gpscard::ReadMasterToc(*source_); }
    TocEntry ReadEntry(int32_t n) { return ReadTocEntry(*source_, n); }

    // The bytes of a picture entry's file.
    PictureBytes ReadPicture(const TocEntry& entry);
    // Into `sink`, by PictureCopyPolicy(mapped).
    CopyResult ReadPicture(const TocEntry& entry, CopySink& sink, bool mapped);

    // Reads entries first..last in order and hands each to `visit`, with
    // whether its record could be read (one that can't is zeros). The first
    // entry wholly past the end of the source is read (as zeros) and handed
    // over too; the loop ends after it.
    EntriesRead ReadEntries(
        int32_t first, int32_t last,
        const std::function<void(int32_t n, const TocEntry& entry, bool read)>& visit);

private:
    std::unique_ptr<SectorSource> source_;
};

}  // namespace gpscard
