#include "tools/image_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "card/sector_source.h"
#include "card/source_end.h"

namespace gpscard {
namespace {

// A run ends where the device's read-ahead block does: a run is then one
// read of the device, as a block would be, and its card rate the block's.
constexpr int64_t kRunSectors = kReadAheadBytes / kSectorSize;

int64_t RunEnd(int64_t a, int64_t last) {
    if (a < 1) return std::min<int64_t>(last, 0);
    return std::min(last, ((a - 1) / kRunSectors + 1) * kRunSectors);
}

}  // namespace

ImageCopyResult CopyImageSectors(SectorSource& source, int64_t first, int64_t last,
                                 size_t lastBytes, uint8_t* sector, ImageCopySink& sink) {
    ImageCopyResult result;
    const std::optional<int64_t> sourceBytes = source.ByteCount();
    const auto bytesOf = [&](int64_t n) { return n == last ? lastBytes : size_t{kSectorSize}; };
    std::vector<uint8_t> run;
    for (int64_t a = first; a <= last;) {
        const int64_t b = RunEnd(a, last);
        const int64_t sectors = b - a + 1;
        // Only a run the source holds whole: at its end, and below sector 1,
        // the sector-by-sector rules say what is read and what left out.
        const bool inside = a >= 1 && sourceBytes && b <= *sourceBytes / kSectorSize;
        if (inside) {
            if (sink.Stopped()) {
                result.stopped = true;
                return result;
            }
            const auto runBytes = static_cast<size_t>(sectors) * kSectorSize;
            if (run.size() < runBytes) run.resize(runBytes);
            sink.BeginRead();
            if (source.ReadRun(a, runBytes, run.data())) {
                sink.EndRunRead(sectors);
                const size_t count = runBytes - kSectorSize + bytesOf(b);
                if (!sink.Write(run.data(), count)) {
                    result.written = false;
                    return result;
                }
                result.sectors += sectors;
                result.bytes += static_cast<int64_t>(count);
                sink.Copied(b, sectors);
                a = b + 1;
                continue;
            }
        }
        for (int64_t k = a; k <= b; ++k) {
            if (k > a || !inside) {
                if (sink.Stopped()) {
                    result.stopped = true;
                    return result;
                }
                if (SkippedSectors(k, first, last, sourceBytes)) {
                    result.leftOutFrom = k;
                    return result;
                }
                sink.BeginRead();
            }
            const size_t count = bytesOf(k);
            // An image ends inside its last file's last sector: what is
            // wanted of a sector it holds in part counts as read.
            const bool read = SectorPartRead(source, k, count, source.ReadSector(k, sector));
            sink.EndSectorRead();
            if (!read) {
                // Zeros, not the previous sector's bytes: a gap must not pass for data.
                std::memset(sector, 0, kSectorSize);
                ++result.unreadable;
            }
            sink.Copied(k, 1);
            if (!sink.Write(sector, count)) {
                result.written = false;
                return result;
            }
            ++result.sectors;
            result.bytes += static_cast<int64_t>(count);
        }
        a = b + 1;
    }
    return result;
}

}  // namespace gpscard
