#include "card/card_reader.h"

#include <sys/stat.h>
#include <QFile>
#include <algorithm>

#include "card/source_end.h"
#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

// An entry's number as it passes through an edit field of the window: a
// value that does not fit 32 bits is the integer error.
int32_t FieldValue(int64_t value) {
    if (value < INT32_MIN || value > INT32_MAX)
        return StrToInt(QString::fromLatin1(IntToStr(value)));
    return static_cast<int32_t>(value);
}

// Collects a picture whole.
class BytesSink : public PictureSink {
public:
    explicit BytesSink(PictureBytes& out) : out_(out) {}
    void Write(const uint8_t* data, size_t size) override {
        out_.bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    void Problem(const PictureProblem& problem) override { out_.problems.push_back(problem); }

private:
    PictureBytes& out_;
};

}  // namespace

MasterToc ReadMasterToc(SectorSource& source) {
    std::array<uint8_t, kSectorSize> sector{};
    source.ReadSector(kMasterTocSector, sector.data());
    return DecodeMasterToc(sector.data());
}

TocEntry ReadTocEntry(SectorSource& source, int32_t n) {
    const EntryLocation where = LocateEntry(n);
    std::array<uint8_t, kSectorSize> sector{};
    if (where.valid) source.ReadSector(where.sector, sector.data());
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

void CopyPictureSectors(SectorSource& source, const PictureExtent& extent, uint8_t* buffer,
                        PictureSink& sink) {
    const int32_t first = extent.firstSector;
    const int32_t last = extent.lastSector;
    const std::optional<int64_t> sourceBytes = source.ByteCount();
    for (int64_t k = first; k <= last; ++k) {
        if (const std::optional<int64_t> skipTo = SkippedSectors(k, first, last, sourceBytes)) {
            sink.Problem({QString::fromLatin1(kSectorsOutsideCode), k, *skipTo,
                          SectorsOutsideLine(k, *skipTo)});
            k = *skipTo;
            continue;
        }
        const size_t bytes =
            k == last ? LastSectorBytes(extent.lastByteIndex) : size_t{kSectorSize};
        sink.BeginSector();
        const bool read = SectorPartRead(source, k, bytes, source.ReadSector(k, buffer));
        if (!read) {
            std::fill(buffer, buffer + kSectorSize, uint8_t{0});
            sink.Problem(
                {QString::fromLatin1(kSectorUnreadableCode), k, k, UnreadableSectorLine(k)});
        }
        sink.EndSector();
        if (bytes > 0) sink.Write(buffer, bytes);
    }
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
    return out;
}

void CardReader::ReadPicture(const TocEntry& entry, PictureSink& sink) {
    CopyPictureSectors(*source_, PictureExtentOf(entry), buffer_.data(), sink);
}

EntriesRead CardReader::ReadEntries(
    int32_t first, int32_t last,
    const std::function<void(int32_t n, const TocEntry& entry)>& visit) {
    EntryLoopEnd end(*source_);
    for (int64_t n = first; n <= last && end.Reaches(n); ++n)
        visit(static_cast<int32_t>(n), ReadTocEntry(*source_, static_cast<int32_t>(n)));
    EntriesRead result;
    result.stoppedAt = end.StoppedAt();
    if (result.stoppedAt) result.stopText = EntriesPastEndText(*result.stoppedAt);
    return result;
}

}  // namespace gpscard
