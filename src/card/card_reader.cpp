#include "card/card_reader.h"

#include <sys/stat.h>
#include <QFile>
#include <algorithm>
#include <memory>
#include <vector>

#include "card/source_end.h"
#include "card/toc_sector_cache.h"
#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

// An entry's number as it passes through an edit field of the window: a
// value that does not fit 32 bits is the integer error.
int32_t FieldValue(int64_t value) {
    if (value < INT32_MIN || value > INT32_MAX) throw IntegerError(IntText(value));
    return static_cast<int32_t>(value);
}

// Collects a picture whole.
class BytesSink : public PictureSink {
public:
    explicit BytesSink(PictureBytes& out) : out_(out), held_(out.bytes) {}
    void Write(const uint8_t* data, size_t size) override { held_.Write(data, size); }
    uint8_t* RunTarget(size_t size) override { return held_.RunTarget(size); }
    bool TakesMapped() const override { return false; }
    void Problem(const PictureProblem& problem) override { out_.problems.push_back(problem); }
    void Finish() { held_.Bytes(); }  // drops what a run read past the picture

private:
    PictureBytes& out_;
    HeldPicture held_;
};

}  // namespace

MasterToc ReadMasterToc(SectorSource& source) {
    std::array<uint8_t, kSectorSize> sector{};
    source.ReadSector(kMasterTocSector, sector.data());
    return DecodeMasterToc(sector.data());
}

TocEntry ReadTocEntry(SectorSource& source, int32_t n, bool* read) {
    const EntryLocation where = LocateEntry(n);
    std::array<uint8_t, kSectorSize> sector{};
    const bool came = where.valid && source.ReadSector(where.sector, sector.data());
    // An image that ends inside the record's sector may still hold the record.
    if (read) {
        const size_t recordEnd = std::min<size_t>(
            kSectorSize, size_t(SlotOffset(where.slot)) + kSectorSize / kEntriesPerSector);
        *read = where.valid && SectorPartRead(source, where.sector, recordEnd, came);
    }
    return DecodeTocEntry(sector.data(), where.valid ? where.slot : 1);
}

EntryRange LimitEntryRange(int32_t count, bool all, int32_t from, int32_t to) {
    if (all) return {1, count};
    return {std::min(from, count), std::min(to, count)};
}

bool IsPictureEntry(const TocEntry& entry) {
    return entry.FolderName == QByteArrayLiteral("BILDER");
}

PictureExtent PictureExtentOf(const TocEntry& entry) {
    return {FieldValue(int64_t{entry.StartSector} + 1), FieldValue(int64_t{entry.EndSector} + 1),
            FieldValue(int64_t{entry.EndSegmentBytes} - 2)};
}

namespace {

// Sectors read in one go at most: 4 MiB, a few pictures' worth.
constexpr int64_t kRunSectors = 8192;

// Copies sector k, of which `bytes` go to the sink, through the buffer.
void CopySector(SectorSource& source, int64_t k, size_t bytes, uint8_t* buffer, PictureSink& sink) {
    sink.BeginSector();
    const bool read = SectorPartRead(source, k, bytes, source.ReadSector(k, buffer));
    if (!read) {
        std::fill(buffer, buffer + kSectorSize, uint8_t{0});
        sink.Problem({QString::fromLatin1(kSectorUnreadableCode), k, k, UnreadableSectorLine(k)});
    }
    sink.EndSector(1);
    if (bytes > 0) sink.Write(buffer, bytes);
}

// Copies sectors from..to of the copy `extent` one by one, by the rules for
// sectors outside the source as long as it is now; false when the rest of
// the copy lay outside and was left out.
bool CopyOneByOne(SectorSource& source, int64_t from, int64_t to, const PictureExtent& extent,
                  uint8_t* buffer, PictureSink& sink) {
    const int64_t first = extent.firstSector, last = extent.lastSector;
    const size_t lastBytes = LastSectorBytes(extent.lastByteIndex);
    const std::optional<int64_t> sourceBytes = source.ByteCount();
    for (int64_t k = from; k <= to; ++k) {
        if (const std::optional<int64_t> skipTo = SkippedSectors(k, first, last, sourceBytes)) {
            sink.Problem({QString::fromLatin1(kSectorsOutsideCode), k, *skipTo,
                          SectorsOutsideLine(k, *skipTo)});
            if (*skipTo >= last) return false;
            k = *skipTo;
            continue;
        }
        CopySector(source, k, k == last ? lastBytes : size_t{kSectorSize}, buffer, sink);
    }
    return true;
}

// The bytes of the last sector a read in one go takes: the whole sector
// from a drive, what the image holds of it (at least the wanted bytes, as
// SectorPartRead asks); nothing when the copy does not lie wholly inside
// the source, so that it goes sector by sector by the rules for outside.
std::optional<size_t> LastSectorTaken(SectorSource& source, const PictureExtent& extent,
                                      size_t wanted) {
    if (extent.firstSector < 1 || extent.firstSector > extent.lastSector) return std::nullopt;
    if (!source.ByteCount()) return std::nullopt;
    const size_t held = source.BytesHeld(extent.lastSector);
    if (source.IsDrive() ? held < size_t{kSectorSize} : held < std::max<size_t>(wanted, 1))
        return std::nullopt;
    return held;
}

}  // namespace

void CopyPictureSectors(SectorSource& source, const PictureExtent& extent, uint8_t* buffer,
                        PictureSink& sink) {
    const int32_t first = extent.firstSector;
    const int32_t last = extent.lastSector;
    const size_t lastBytes = LastSectorBytes(extent.lastByteIndex);
    // A picture wholly inside the source is read in runs of many sectors and
    // handed on whole; a run that fails is read again sector by sector.
    if (const std::optional<size_t> lastTaken =
            sink.TakesRuns() ? LastSectorTaken(source, extent, lastBytes) : std::nullopt) {
        const int64_t total = int64_t{last} - first + 1;
        // Kept from picture to picture: a fresh run buffer for each would be
        // handed back to the system and faulted in anew every time.
        thread_local std::vector<uint8_t> runBuffer;
        const auto runBytes = static_cast<size_t>(std::min(total, kRunSectors)) * kSectorSize;
        if (runBuffer.size() < runBytes) runBuffer.resize(runBytes);
        uint8_t* const run = runBuffer.data();
        for (int64_t a = first; a <= last; a += kRunSectors) {
            const int64_t b = std::min<int64_t>(a + kRunSectors - 1, last);
            const auto whole = static_cast<size_t>(b - a) * kSectorSize;
            const size_t taken = whole + (b == last ? *lastTaken : size_t{kSectorSize});
            const size_t written = whole + (b == last ? lastBytes : size_t{kSectorSize});
            sink.BeginSector();
            // An image file mapped in memory goes to a file without a copy.
            if (const uint8_t* mapped =
                    written > 0 && sink.TakesMapped() ? source.MappedRun(a, taken) : nullptr) {
                const bool sent = sink.WriteMapped(mapped, written);
                source.ReleaseMappedRun(a, written);
                if (sent) {
                    sink.EndSector(b - a + 1);
                    continue;
                }
            }
            uint8_t* const target = sink.RunTarget(taken);
            uint8_t* const into = target ? target : run;
            if (source.ReadRun(a, taken, into)) {
                sink.EndSector(b - a + 1);
                if (written > 0) sink.Write(into, written);
                continue;
            }
            sink.EndSector(0);
            // A run may fail because the card was taken out: the source's
            // length is asked again, so that what now lies past its end goes
            // by the rule for outside sectors.
            if (!CopyOneByOne(source, a, b, extent, buffer, sink)) return;
        }
        return;
    }
    CopyOneByOne(source, first, last, extent, buffer, sink);
}

HeldPicture::HeldPicture(QByteArray& bytes) : bytes_(bytes) { bytes_.resize(0); }

uint8_t* HeldPicture::RunTarget(size_t size) {
    bytes_.resize(held_ + static_cast<qsizetype>(size));
    return reinterpret_cast<uint8_t*>(bytes_.data()) + held_;
}

void HeldPicture::Write(const uint8_t* data, size_t size) {
    const auto bytes = static_cast<qsizetype>(size);
    // A run read in place is there already.
    if (reinterpret_cast<const char*>(data) != bytes_.constData() + held_) {
        bytes_.resize(held_);
        bytes_.append(reinterpret_cast<const char*>(data), bytes);
    }
    held_ += bytes;
}

QByteArray& HeldPicture::Bytes() {
    bytes_.resize(held_);
    return bytes_;
}

CardReader::CardReader(std::unique_ptr<SectorSource> source) : source_(std::move(source)) {}

std::unique_ptr<CardReader> CardReader::OpenImage(const QString& path) {
    std::unique_ptr<ImageSectorSource> image = ImageSectorSource::Open(path);
    if (!image) throw FileOpenError(path);
    return std::make_unique<CardReader>(std::move(image));
}

std::unique_ptr<CardReader> CardReader::OpenDrive(DeviceReader& device, const QString& path) {
    return std::make_unique<CardReader>(std::make_unique<DriveSectorSource>(device, path));
}

std::unique_ptr<CardReader> CardReader::Open(const QString& path, DeviceReader& device) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) == 0 && (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)))
        return OpenDrive(device, path);
    return OpenImage(path);
}

PictureBytes CardReader::ReadPicture(const TocEntry& entry) {
    PictureBytes out;
    BytesSink sink(out);
    ReadPicture(entry, sink);
    sink.Finish();
    return out;
}

void CardReader::ReadPicture(const TocEntry& entry, PictureSink& sink) {
    CopyPictureSectors(*source_, PictureExtentOf(entry), buffer_.data(), sink);
}

EntriesRead CardReader::ReadEntries(
    int32_t first, int32_t last,
    const std::function<void(int32_t n, const TocEntry& entry, bool read)>& visit) {
    EntryLoopEnd end(*source_);
    TocSectorCache sectors(last);
    for (int64_t n = first; n <= last && end.Reaches(n); ++n) {
        bool read = false;
        const TocEntry entry = sectors.ReadEntry(*source_, static_cast<int32_t>(n), &read);
        visit(static_cast<int32_t>(n), entry, read);
    }
    EntriesRead result;
    result.stoppedAt = end.StoppedAt();
    if (result.stoppedAt) result.stopText = EntriesPastEndText(*result.stoppedAt);
    return result;
}

}  // namespace gpscard
