/*
 * Reads the Master-TOC, TOC entries and pictures through a SectorSource, whether that is a drive
 * or an image file. A picture's entry is first turned into a PictureExtent, whose sectors then go
 * through CopySectors into a sink. HeldPicture gathers the bytes in one array, where a run can be
 * read in place. CardReader owns its source and wraps the free functions, which work on any
 * source.
 */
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
    // The range is checked on the 64-bit value, before the cast could lose anything.
    if (value < INT32_MIN || value > INT32_MAX) throw IntegerError(IntText(value));
    return static_cast<int32_t>(value);
}

// Collects a picture whole.
class BytesSink : public CopySink {
public:
    // Keeps references into the caller's PictureBytes, which must outlive the sink. Finish has to
    // be called before the bytes are used.
    explicit BytesSink(PictureBytes& out) : out_(out), held_(out.bytes) {}
    bool Bytes(const CopyPiece& piece) override {
        held_.Write(piece.data, piece.size);
        return true;
    }
    uint8_t* Room(size_t size) override { return held_.Room(size); }
    void Problem(const CopyProblem& problem) override { out_.problems.push_back(problem); }
    void Finish() { held_.Bytes(); }  // drops what a run read past the picture

private:
    PictureBytes& out_;
    HeldPicture held_;
};

}  // namespace

MasterToc ReadMasterToc(SectorSource& source) {
    // Zeroed first, and ReadSector's answer isn't looked at: a buffer left untouched decodes to an
    // EntryCount of 0.
    std::array<uint8_t, kSectorSize> sector{};
    source.ReadSector(kMasterTocSector, sector.data());
    return DecodeMasterToc(sector.data());
}

// An entry always comes back, even when nothing could be read. Callers that must tell the
// difference pass read; null is allowed.
TocEntry ReadTocEntry(SectorSource& source, int32_t n, bool* read) {
    const EntryLocation where = LocateEntry(n);
    std::array<uint8_t, kSectorSize> sector{};
    const bool came = where.valid && source.ReadSector(where.sector, sector.data());
    // An image that ends inside the record's sector may still hold the record.
    if (read) {
        // Counts 64 bytes from the slot's start: slot 1 needs the sector up to byte 64, slot 8 up
        // to 447 + 64 = 511.
        const size_t recordEnd = std::min<size_t>(
            kSectorSize, size_t(SlotOffset(where.slot)) + kSectorSize / kEntriesPerSector);
        *read = where.valid && SectorPartRead(source, where.sector, recordEnd, came);
    }
    // For a negative number the buffer is still all zeros, so slot 1 yields an empty entry.
    return DecodeTocEntry(sector.data(), where.valid ? where.slot : 1);
}

EntryRange LimitEntryRange(int32_t count, bool all, int32_t from, int32_t to) {
    if (all) return {1, count};
    // Only the upper side is limited: 3 to 99 of 10 entries becomes 3 to 10, while values below 1
    // pass unchanged. With no entries, all gives 1 to 0, which a counting loop runs zero times.
    return {std::min(from, count), std::min(to, count)};
}

bool IsPictureEntry(const TocEntry& entry) {
    return entry.FolderName == QByteArrayLiteral("BILDER");
}

PictureExtent PictureExtentOf(const TocEntry& entry) {
    // Widened before the arithmetic, so an extreme stored value ends in IntegerError and doesn't
    // wrap. Stored 9, 11 and 102 become sectors 10 to 12 and last byte index 100, which
    // LastSectorBytes turns into 101 bytes.
    return {FieldValue(int64_t{entry.StartSector} + 1), FieldValue(int64_t{entry.EndSector} + 1),
            FieldValue(int64_t{entry.EndSegmentBytes} - 2)};
}

const char* ProblemCode(CopyProblem::Kind kind) {
    switch (kind) {
        case CopyProblem::Kind::Unreadable:
            return "sector_unreadable";
        case CopyProblem::Kind::RunFailed:
            return "run_failed";
        case CopyProblem::Kind::Outside:
            return "sectors_outside";
    }
    return "";
}

CopyPolicy PictureCopyPolicy(bool mapped) {
    CopyPolicy policy;
    policy.runSectors = 8192;  // 4 MiB, a few pictures' worth
    policy.mapped = mapped;
    return policy;
}

CopyResult CopyPictureSectors(SectorSource& source, const PictureExtent& extent, CopySink& sink,
                              bool mapped) {
    return CopySectors(
        source, {extent.firstSector, extent.lastSector, LastSectorBytes(extent.lastByteIndex)},
        PictureCopyPolicy(mapped), sink);
}

// Works on the caller's array, which must outlive this object. resize(0) empties it but keeps its
// room for the next picture, as long as the array isn't shared.
HeldPicture::HeldPicture(QByteArray& bytes) : bytes_(bytes) { bytes_.resize(0); }

// Grows the array behind the bytes held so far, but held_ moves only in Write. The pointer is good
// until the array is next resized.
uint8_t* HeldPicture::Room(size_t size) {
    bytes_.resize(held_ + static_cast<qsizetype>(size));
    return reinterpret_cast<uint8_t*>(bytes_.data()) + held_;
}

void HeldPicture::Write(const uint8_t* data, size_t size) {
    const auto bytes = static_cast<qsizetype>(size);
    // A run read in place is there already.
    if (reinterpret_cast<const char*>(data) != bytes_.constData() + held_) {
        // Cuts off room handed out but not used, or the append would land behind it. With 1000
        // bytes held and 4096 more handed out, 512 bytes from elsewhere make 1512.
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
    // stat follows symbolic links, so a link to a block device opens as a drive. If stat fails,
    // the path goes on to OpenImage.
    if (::stat(name.constData(), &info) == 0 && (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)))
        return OpenDrive(device, path);
    return OpenImage(path);
}

// Judges by the first and last sector alone. An extent with its sectors out of order has nothing
// to miss and counts as whole.
PictureHeld HowMuchHeld(SectorSource& source, const PictureExtent& extent) {
    if (extent.firstSector > extent.lastSector) return PictureHeld::Whole;
    if (source.BytesHeld(extent.firstSector) == 0) return PictureHeld::None;
    // At least one byte is asked for, or a last sector that is wholly absent would count as held
    // when the index is negative.
    const size_t lastBytes = std::max<size_t>(LastSectorBytes(extent.lastByteIndex), 1);
    return source.BytesHeld(extent.lastSector) >= lastBytes ? PictureHeld::Whole
                                                            : PictureHeld::Part;
}

PictureBytes ReadPictureBytes(SectorSource& source, const TocEntry& entry) {
    PictureBytes out;
    BytesSink sink(out);
    CopyPictureSectors(source, PictureExtentOf(entry), sink, false);
    sink.Finish();
    return out;
}

PictureBytes CardReader::ReadPicture(const TocEntry& entry) {
    return ReadPictureBytes(*source_, entry);
}

CopyResult CardReader::ReadPicture(const TocEntry& entry, CopySink& sink, bool mapped) {
    return CopyPictureSectors(*source_, PictureExtentOf(entry), sink, mapped);
}

// Both ends are included. An entry that couldn't be read is still visited, with read false.
EntriesRead CardReader::ReadEntries(
    int32_t first, int32_t last,
    const std::function<void(int32_t n, const TocEntry& entry, bool read)>& visit) {
    EntryLoopEnd end(*source_);
    TocSectorCache sectors(last);
    // The 64-bit counter lets the loop end when last is the largest 32-bit number. Reaches is
    // asked before each read, so the loop can stop early.
    for (int64_t n = first; n <= last && end.Reaches(n); ++n) {
        bool read = false;
        const TocEntry entry = sectors.ReadEntry(*source_, static_cast<int32_t>(n), &read);
        visit(static_cast<int32_t>(n), entry, read);
    }
    EntriesRead result;
    result.stoppedAt = end.StoppedAt();
    return result;
}

}  // namespace gpscard
