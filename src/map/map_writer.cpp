#include "map/map_writer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "card/card_reader.h"
#include "card/sector_copy.h"
#include "card/source_end.h"
#include "geo/name_pattern.h"
#include "map/map_folder.h"
#include "pictures/folder_case.h"
#include "pictures/held_picture_limit.h"
#include "pictures/picture_names.h"
#include "pictures/thumbnail.h"
#include "platform/core/output_file.h"
#include "platform/core/platform_error.h"

namespace gpscard {

namespace {

const QString kPictures = QStringLiteral("pictures/");
const QString kThumbs = QStringLiteral("thumbs/");

// A picture's bytes as they come, for its thumbnail: read straight into
// one buffer that keeps its room from picture to picture, up to the size a
// picture is held; of a larger one nothing is kept.
class HeldBytes : public PictureTap {
public:
    explicit HeldBytes(QByteArray& buffer) : buffer_(buffer), held_(buffer) {}
    void Bytes(const uint8_t* data, size_t size) override {
        if (!Fits(size)) return Drop();
        Reserve(size);
        seen_ += int64_t(size);
        held_.Write(data, size);
    }
    uint8_t* Room(size_t size) override {
        if (!Fits(size)) return nullptr;
        Reserve(size);
        return held_.Room(size);
    }
    bool TooLarge() const { return tooLarge_; }
    const QByteArray& Held() { return held_.Bytes(); }

private:
    bool Fits(size_t size) const { return !tooLarge_ && seen_ + int64_t(size) <= kMaxHeldPicture; }
    // Grown in steps that never pass the limit: a buffer doubled past it
    // would cost twice what a picture may.
    void Reserve(size_t size) {
        const int64_t needed = seen_ + int64_t(size);
        if (needed <= buffer_.capacity()) return;
        buffer_.reserve(qsizetype(
            std::min(std::max(needed, int64_t{buffer_.capacity()} * 2), kMaxHeldPicture)));
    }
    void Drop() {
        if (tooLarge_) return;
        tooLarge_ = true;
        buffer_ = QByteArray();  // its room too
    }

    QByteArray& buffer_;
    HeldPicture held_;
    int64_t seen_ = 0;
    bool tooLarge_ = false;
};

// A picture's sectors into its file as they come, never held whole (a
// damaged entry may claim gigabytes), each piece handed to the tap too.
class PictureToFile : public CopySink {
public:
    PictureToFile(OutputFile& file, PictureTap& tap) : file_(file), tap_(tap) {}
    bool Bytes(const CopyPiece& piece) override {
        tap_.Bytes(piece.data, piece.size);
        written_ = file_.Write(piece.data, piece.size);
        return written_;
    }
    void Problem(const CopyProblem&) override {}
    uint8_t* Room(size_t size) override { return tap_.Room(size); }
    bool Written() const { return written_; }

private:
    OutputFile& file_;
    PictureTap& tap_;
    bool written_ = true;
};

struct MapEntriesRead {
    std::vector<TocEntry> entries;
    std::vector<MapPicture> pictures;
};

// The entries of the map, the pictures named as extract names them in
// `picturesDir`.
MapEntriesRead ReadMapEntries(const MapCard& card, const MapOptions& options,
                              const QString& picturesDir) {
    MapEntriesRead read;
    RunPictureNames names(FolderFoldsCase(picturesDir, true));
    const auto name = [&](int32_t n, const TocEntry& entry) {
        return names.Claim(ExpandNamePattern(kDefaultNamePattern, entry, n, options.zone));
    };
    if (card.entriesBefore)
        card.entriesBefore([&](int32_t n, const TocEntry& entry) {
            if (IsPictureEntry(entry)) name(n, entry);
        });
    card.entries([&](int32_t n, const TocEntry& entry) {
        read.entries.push_back(entry);
        if (IsPictureEntry(entry)) read.pictures.push_back(MapPicture{n, entry, name(n, entry)});
    });
    return read;
}

void RefuseTaken(const QString& dir, const QStringList& paths, const MapOptions& options,
                 MapReporter& reporter) {
    if (options.replace) return;
    const QStringList taken = TakenPaths(dir, paths);
    if (!taken.isEmpty()) reporter.Fail(MapFailure{MapFailure::Kind::Taken, {}, taken});
}

void MakeFoldersOrFail(const QString& dir, const QStringList& folders, MapReporter& reporter) {
    QString failed;
    if (const int error = MakeMapFolders(dir, folders, &failed))
        reporter.Fail(MapFailure{MapFailure::Kind::NoFolder, failed, {}, error});
}

// Writes the picture and its thumbnail; `p.file` emptied when the picture
// was left out, `p.thumb` set when its thumbnail was written.
void WritePicture(const QString& dir, MapPicture& p, MapPictureWriter& pictures,
                  MapReporter& reporter, QByteArray& buffer) {
    const QString picturePath = QDir(dir).filePath(kPictures + p.file);
    HeldBytes held(buffer);
    if (!pictures.Write(p.number, p.entry, picturePath, held)) {
        p.file.clear();
        return;
    }
    if (held.TooLarge())
        return reporter.NoThumbnail(p, picturePath, MapReporter::NoThumb::TooLarge);
    const std::optional<QByteArray> thumb = MakeThumbnail(held.Held());
    if (!thumb) return reporter.NoThumbnail(p, picturePath, MapReporter::NoThumb::Undecodable);
    if (!WriteMapFile(dir, kThumbs + p.file, *thumb)) {
        const int error = errno;
        reporter.Fail(MapFailure{
            MapFailure::Kind::CannotWrite, QDir(dir).filePath(kThumbs + p.file), {}, error});
    }
    p.thumb = true;
    reporter.Written(QDir(dir).filePath(kThumbs + p.file));
}

}  // namespace

MapWritten WriteMap(const QString& dir, const MapCard& card, const MapOptions& options,
                    MapPictureWriter& pictures, MapReporter& reporter) {
    const QString leaflet = SystemLeafletDir();
    if (const std::optional<QString> missing = CheckLeaflet(leaflet))
        reporter.Fail(MapFailure{MapFailure::Kind::NoLeaflet, *missing, {}});
    if (const QStringList links = LinkedMapFolders(dir); !links.isEmpty() && !options.replace)
        reporter.Fail(MapFailure{MapFailure::Kind::Linked, {}, links});
    RefuseTaken(dir, PageFiles(), options, reporter);
    MakeFoldersOrFail(dir, {QStringLiteral("pictures")}, reporter);
    const QString picturesDir = QDir(dir).filePath(QStringLiteral("pictures"));
    MapEntriesRead read = ReadMapEntries(card, options, picturesDir);
    QStringList paths;
    for (const MapPicture& p : read.pictures) paths << kPictures + p.file << kThumbs + p.file;
    RefuseTaken(dir, paths, options, reporter);
    MakeFoldersOrFail(dir, MapFolders(), reporter);

    const int total = int(read.pictures.size());
    QByteArray buffer;
    for (int i = 0; i < total; ++i) {
        reporter.Progress(i, total);
        WritePicture(dir, read.pictures[size_t(i)], pictures, reporter, buffer);
    }
    reporter.Progress(total, total);
    const QByteArray data =
        MapDataScript(read.pictures, read.entries,
                      MapDataOptions{card.volumeLabel, options.tiles, options.places});
    const QByteArray gpx =
        MapTrackGpx(read.entries, read.pictures, card.volumeLabel, options.creator, options.places);
    const PageWritten page = WriteMapPage(dir, leaflet, data, gpx);
    if (page.error) reporter.Fail(MapFailure{MapFailure::Kind::PageFailed, *page.error, {}});
    for (const QString& path : page.paths) reporter.Written(path);
    return MapWritten{QDir(dir).filePath(QStringLiteral("index.html")), std::move(read.pictures)};
}

MapCard WholeCard(SectorSource& source) {
    const MasterToc toc = ReadMasterToc(source);
    const int32_t count = toc.EntryCount;
    return MapCard{toc.VolumeLabel,
                   [&source, count](const MapEntryVisitor& visit) {
                       EntryLoopEnd end(source);
                       for (int64_t n = 1; n <= count && end.Reaches(n); ++n) {
                           const TocEntry entry = ReadTocEntry(source, int32_t(n));
                           // Past the end of the source: read as zeros, and
                           // the loop's last.
                           if (!end.Reaches(n + 1)) break;
                           visit(int32_t(n), entry);
                       }
                   },
                   {}};
}

bool CopiedPictures::Write(int32_t, const TocEntry& entry, const QString& path, PictureTap& tap) {
    PictureExtent extent;
    try {
        extent = PictureExtentOf(entry);
    } catch (const PlatformError&) {
        // Sector numbers outside 32 bits: no picture to write.
        return false;
    }
    // Of a picture the source holds only in part (a cut image) no file is
    // made, as the command line makes none.
    if (HowMuchHeld(source_, extent) != PictureHeld::Whole) return false;
    bool written = QDir().mkpath(QFileInfo(path).path());
    int error = errno;
    try {
        if (written) {
            OutputFile file(path);
            PictureToFile sink(file, tap);
            CopyPictureSectors(source_, extent, sink, false);
            written = sink.Written() && file.Close();
            error = errno;
        }
    } catch (const PlatformError&) {
        written = false;
        error = errno;
    }
    if (!written) reporter_.Fail(MapFailure{MapFailure::Kind::CannotWrite, path, {}, error});
    return true;
}

}  // namespace gpscard
