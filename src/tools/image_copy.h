#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace gpscard {

class SectorSource;

// Where a copy of sectors into an image file goes, and who follows it.
class ImageCopySink {
public:
    virtual ~ImageCopySink() = default;
    // Around each read from the source, for timing: BeginRead, then
    // EndRunRead with the sectors of a run read in one go, or EndSectorRead
    // after a sector read on its own. A run that can't be read whole is read
    // again sector by sector, and the time of the failed read counts to the
    // read of its first sector, which has no BeginRead of its own.
    virtual void BeginRead() {}
    virtual void EndRunRead(int64_t sectors) { (void)sectors; }
    virtual void EndSectorRead() {}
    // Sectors up to n are copied, `count` of them since the last call: a
    // sector read on its own once it is read, before its bytes are written;
    // a run once its bytes are written.
    virtual void Copied(int64_t n, int64_t count) = 0;
    // The image's next bytes; false when they could not be written, which
    // ends the copy.
    virtual bool Write(const uint8_t* data, size_t size) = 0;
    // Asked before each read: true ends the copy there.
    virtual bool Stopped() { return false; }
};

struct ImageCopyResult {
    int64_t sectors = 0;                 // sectors whose bytes were written
    int64_t bytes = 0;                   // bytes written
    int64_t unreadable = 0;              // sectors written as zeros
    std::optional<int64_t> leftOutFrom;  // the sectors from here on lie past the source's end
    bool written = true;
    bool stopped = false;
};

// Copies sectors first..last of the source to the sink, of the last one
// only its first `lastBytes` bytes (at most 512). A sector that can't be read
// is written as zeros, not as the bytes of the sector before (an image's
// short last sector counts as read when it holds the bytes wanted); the copy
// ends where the source does, by the rule of SkippedSectors. Runs of
// sectors that lie wholly inside a source of known length, aligned to the
// device's read-ahead blocks, are read in one go and written whole; a run
// that can't be read so goes sector by sector through `sector` (512 bytes),
// with the same findings.
ImageCopyResult CopyImageSectors(SectorSource& source, int64_t first, int64_t last,
                                 size_t lastBytes, uint8_t* sector, ImageCopySink& sink);

}  // namespace gpscard
