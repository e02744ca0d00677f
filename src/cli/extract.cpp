// extract: the picture entries as JPEG files, byte for byte as the card
// holds them.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>

#include "card/card_reader.h"
#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/extracted_pictures.h"
#include "cli/geotag_step.h"
#include "cli/image_rescue.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/output_target.h"
#include "cli/picture_naming.h"
#include "cli/recovered_files.h"
#include "cli/sector_numbers.h"
#include "cli/sidecar_file.h"
#include "geo/name_pattern.h"
#include "geo/xmp_sidecar.h"
#include "pictures/folder_case.h"
#include "pictures/picture_names.h"
#include "platform/core/ansi.h"
#include "platform/core/folders.h"
#include "platform/core/platform_error.h"

namespace gpscard::cli {
namespace {

[[noreturn]] void FailWrite(const Messages& messages, const QString& path) {
    messages.Fail(QStringLiteral("cannot write %1 (disk full?); removed").arg(path));
}

// Streams a picture into its file, sector by sector, or into `buffer` when
// it is to be tagged first. Ctrl-C and a failed write end the command; the
// file, dropped on the way, is taken back.
//
// The window's sinks ("Bilder lesen", app/commands/picture_extraction_command.cpp)
// share the copy (CopyPictureSectors) and the held picture (HeldPicture)
// with this one, and nothing else, as the two commands differ in every
// other step: the window times each read for its card rate, writes one line
// per problem into Memo1, writes a sector it can't read as zeros even where
// it is the first past an image's end, has no Ctrl-C, and ends on a failed
// write with the error box; this sink sums problems up per kind with their
// codes, leaves that first sector out with the others outside the source,
// keeps the head for a sidecar, and writes through OutputTarget, which
// gives a file its name only when it is complete.
class FileSink : public CopySink {
public:
    // With `buffer`, the picture is collected there instead; with `head`,
    // its first kHeadBytes are kept there as well; `tap` is handed every
    // byte for the file.
    FileSink(OutputTarget& file, SectorSource& source, const Messages& messages, QString what,
             QByteArray* buffer = nullptr, QByteArray* head = nullptr, PictureTap* tap = nullptr)
        : file_(file),
          source_(source),
          messages_(messages),
          what_(std::move(what)),
          head_(head),
          tap_(tap) {
        if (buffer) held_.emplace(*buffer);
    }
    // Enough for the segments before a picture's image data.
    static constexpr qsizetype kHeadBytes = 1024 * 1024;
    bool ReadStarts() override {
        if (Interrupted()) throw CommandExit{kExitInterrupted};
        return true;
    }
    bool Bytes(const CopyPiece& piece) override {
        if (std::exchange(dropNext_, false)) return true;
        if (tap_) tap_->Bytes(piece.data, piece.size);
        if (head_ && head_->size() < kHeadBytes)
            head_->append(reinterpret_cast<const char*>(piece.data),
                          std::min<qsizetype>(qsizetype(piece.size), kHeadBytes - head_->size()));
        if (held_)
            held_->Write(piece.data, piece.size);
        else if (!file_.Write(piece.data, piece.size))
            FailWrite(messages_, file_.path());
        return true;
    }
    // A picture to be tagged is read straight into its bytes, else one
    // for the tap into the tap's.
    uint8_t* Room(size_t size) override {
        if (held_) return held_->Room(size);
        return tap_ ? tap_->Room(size) : nullptr;
    }
    // The picture to be tagged.
    QByteArray& Held() { return held_->Bytes(); }
    // Summed up: one line per picture and kind, however many sectors it met.
    void Problem(const CopyProblem& problem) override {
        // The first sector past the end of an image is read and fails, and
        // would come as zeros: it lies outside as the rest does, and is
        // left out with them, so that a file never holds what the source
        // lacks.
        const bool unreadable = problem.kind != CopyProblem::Kind::Outside;
        const bool pastEnd =
            unreadable && source_.ByteCount() && source_.BytesHeld(problem.first) == 0;
        dropNext_ = pastEnd;
        Tally& tally = unreadable && !pastEnd ? unreadable_ : outside_;
        if (tally.count == 0) tally.first = problem.first;
        tally.last = problem.last;
        tally.count += problem.last - problem.first + 1;
    }
    // Whether sectors of the picture lay outside the source.
    bool LeftOut() const { return outside_.count > 0; }
    // Tells the problems met; gives how many kinds there were.
    int Report() const {
        const auto say = [this](const Tally& tally, const char* code, const char* what) {
            if (tally.count == 0) return 0;
            messages_.Say(QStringLiteral("%1: %2: %3 sector(s) from %4 to %5 %6")
                              .arg(what_, QLatin1String(code))
                              .arg(tally.count)
                              .arg(DeviceSector(tally.first))
                              .arg(DeviceSector(tally.last))
                              .arg(QLatin1String(what)));
            return 1;
        };
        return say(unreadable_, ProblemCode(CopyProblem::Kind::Unreadable),
                   "could not be read; written as zeros") +
               say(outside_, ProblemCode(CopyProblem::Kind::Outside),
                   "lie outside the source; left out of the file");
    }

private:
    struct Tally {
        int64_t count = 0, first = 0, last = 0;
    };
    Tally unreadable_, outside_;
    OutputTarget& file_;
    SectorSource& source_;
    bool dropNext_ = false;  // the sector told as unreadable lies outside
    const Messages& messages_;
    QString what_;
    QByteArray* head_;
    PictureTap* tap_;
    std::optional<HeldPicture> held_;  // for a picture to be tagged
};

struct Run {
    CommandContext& context;
    OpenedCard& card;
    QString dir;
    QString pattern;
    bool force = false;
    bool skipExisting = false;
    bool keepIncomplete = false;
    GeotagSettings geo;
    RunPictureNames names;
    int problems = 0;
    std::optional<RescueMap> map;  // --map: what a rescue got of the card
    bool skipIncomplete = false;
    bool quiet = false;  // the paths written are not printed (recover reports its own)
};

// Errors that no other name would escape: the folder takes no files (read
// only, no room, no right to write, gone). Any other failure belongs to the
// one name (a character the file system refuses, a folder under it).
bool FolderRefuses(int error) {
    return error == EACCES || error == EROFS || error == ENOSPC || error == EDQUOT ||
           error == ENOENT || error == ENOTDIR;
}

// Why a file could not be made under `path`, for the not_written line.
QString CreateFailure(const QString& path, int error) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return QStringLiteral("a folder stands under that name");
    return QString::fromLocal8Bit(std::strerror(error));
}

void SayNotWritten(Run& run, const QString& what, const QString& path, const QString& why) {
    run.context.messages.Say(QStringLiteral("%1: not_written: %2: %3").arg(what, path, why));
    ++run.problems;
}

void SayExists(Run& run, const QString& what, const QString& path, const char* remedy) {
    run.context.messages.Say(
        QStringLiteral("%1: not_written: %2 exists (%3)").arg(what, path, QLatin1String(remedy)));
    ++run.problems;
}

// A file this run can't make under `path`: told, and the run goes on,
// unless the folder takes no files at all.
void SayCreateFailed(Run& run, const QString& what, const QString& path, int error) {
    if (error == EEXIST) return SayExists(run, what, path, "made meanwhile; left as it is");
    struct stat info {};
    const bool folder =
        ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    if (folder || !FolderRefuses(error))
        return SayNotWritten(run, what, path, CreateFailure(path, error));
    run.context.messages.Fail(QStringLiteral("cannot create %1: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// PICTURE.xmp beside the picture, under the picture's rules for files that
// exist; with --force an existing sidecar keeps all but our properties.
void WriteSidecar(Run& run, const QString& what, const QString& picturePath,
                  const QByteArray& ours) {
    const QString path = SidecarName(picturePath);
    if (PathTaken(path) && !run.force)
        return SayExists(run, what, path, "--force puts the GPS and date properties in");
    const std::variant<QByteArray, SidecarRefusal> content = SidecarContent(path, ours);
    if (const SidecarRefusal* refusal = std::get_if<SidecarRefusal>(&content)) {
        run.context.messages.Say(
            QStringLiteral("%1: %2: %3: %4").arg(what, refusal->kind, path, refusal->why));
        ++run.problems;
        return;
    }
    const QByteArray& bytes = std::get<QByteArray>(content);
    try {
        // A sidecar merged into keeps the mode its owner gave it.
        OutputTarget file(path, OutputFile::Sync::No, run.force);
        if (file.KeepModeOfFinalName() && file.Write(bytes.constData(), size_t(bytes.size())) &&
            file.Commit()) {
            if (!run.quiet) run.context.out.Line(path.toUtf8());
            return;
        }
        if (file.NameTaken()) return SayExists(run, what, path, "made meanwhile; left as it is");
    } catch (const PlatformError&) {
        return SayCreateFailed(run, what, path, errno);
    }
    run.context.messages.Fail(QStringLiteral("cannot write %1").arg(path));
}

// The bytes the card says a picture holds.
int64_t PictureBytes(const PictureExtent& extent) {
    if (extent.firstSector > extent.lastSector) return 0;
    return (int64_t{extent.lastSector} - extent.firstSector) * kSectorSize +
           static_cast<int64_t>(LastSectorBytes(extent.lastByteIndex));
}

// A tagged picture keeps everything of the card's but the EXIF block it
// replaces, which is one segment of at most 64 KiB.
constexpr int64_t kMaxReplacedExif = 65535 + 2;

// Whether the file under `path` can be what this run would write there:
// the card's size, or with tags, no less than that without one EXIF block.
bool SizeFits(const Run& run, const QString& path, const PictureExtent& extent) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int64_t wanted = PictureBytes(extent);
    if (!run.geo.geotag) return info.st_size == wanted;
    return info.st_size >= wanted - kMaxReplacedExif;
}

// Whether the source holds the picture whole; said and counted when it does
// not and the picture is not to be written.
bool HeldWhole(Run& run, const QString& what, const PictureExtent& extent) {
    const PictureHeld held = HowMuchHeld(run.card.reader->Source(), extent);
    if (held == PictureHeld::None) {
        run.context.messages.Say(
            QStringLiteral("%1: %2: sectors %3 to %4 lie outside the source; not written")
                .arg(what, QLatin1String(ProblemCode(CopyProblem::Kind::Outside)))
                .arg(DeviceSector(extent.firstSector))
                .arg(DeviceSector(extent.lastSector)));
        ++run.problems;
        return false;
    }
    if (run.keepIncomplete || held == PictureHeld::Whole) return true;
    run.context.messages.Say(QStringLiteral("%1: %2: the source ends inside sectors %3 to %4; "
                                            "not written (--keep-incomplete writes what it holds)")
                                 .arg(what, QLatin1String(ProblemCode(CopyProblem::Kind::Outside)))
                                 .arg(DeviceSector(extent.firstSector))
                                 .arg(DeviceSector(extent.lastSector)));
    ++run.problems;
    return false;
}

// Reads the picture into `file`, tagged as asked, the sidecar in `tagged`;
// false when it is left out (said and counted).
bool WritePicture(Run& run, const TocEntry& entry, const PictureExtent& extent, OutputTarget& file,
                  const QString& what, TaggedPicture& tagged, PictureTap* tap) {
    const Messages& messages = run.context.messages;
    const int64_t pictureBytes =
        (int64_t{extent.lastSector} - extent.firstSector + 1) * kSectorSize;
    const bool streamed = pictureBytes > kMaxHeldPicture;
    QByteArray picture, head;
    // Room for all of it at once, whole sectors as the reads bring them.
    if (run.geo.Any() && !streamed && pictureBytes > 0)
        picture.reserve(static_cast<qsizetype>(pictureBytes));
    FileSink sink(file, run.card.reader->Source(), messages, what,
                  run.geo.Any() && !streamed ? &picture : nullptr,
                  run.geo.sidecar && streamed ? &head : nullptr, tap);
    // Read into a buffer, never through a mapping of the image: a cold
    // mapping's faults and read-around cost more than the copy itself, and
    // its pages count in the program's memory.
    run.card.reader->ReadPicture(entry, sink, false);
    // The source may have been cut short while it was read.
    if (sink.LeftOut() && !run.keepIncomplete) {
        file.Abandon();
        sink.Report();
        messages.Say(
            QStringLiteral("%1: not written (--keep-incomplete writes what the source holds)")
                .arg(what));
        ++run.problems;
        return false;
    }
    run.problems += sink.Report();
    if (!run.geo.Any()) return true;
    if (!streamed) {
        tagged = TagPicture(run.geo, sink.Held(), entry, run.context, what, run.problems);
        if (!file.Write(tagged.picture.constData(), size_t(tagged.picture.size())))
            FailWrite(messages, file.path());
        return true;
    }
    if (run.geo.geotag) {
        messages.Say(QStringLiteral("%1: too_large: %2 bytes are more than the %3 MiB a picture "
                                    "is tagged in; written untagged")
                         .arg(what)
                         .arg(pictureBytes)
                         .arg(kMaxHeldPicture >> 20));
        ++run.problems;
    }
    if (run.geo.sidecar) {
        GeotagSettings sidecarOnly = run.geo;
        sidecarOnly.geotag = false;
        tagged = TagPicture(sidecarOnly, head, entry, run.context, what, run.problems);
        tagged.picture.clear();
    }
    return true;
}

// The folders of `path` that its pattern names, below -C DIR.
int MakePatternFolders(const Run& run, const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0) return 0;
    const QString parent = path.left(slash);
    if (run.dir.isEmpty()) return MakeFoldersBelow(QString(), parent, run.force);
    const QString base = run.dir.endsWith(u'/') ? run.dir : run.dir + u'/';
    if (parent == run.dir) return MakeFolders(run.dir);
    if (!parent.startsWith(base)) return MakeParentFolders(path);
    return MakeFoldersBelow(run.dir, parent.mid(base.size()), run.force);
}

// The file for `path`, its folders made first with `makeFolders`; nothing
// when it can't be made (said and counted).
std::unique_ptr<OutputTarget> CreateTarget(Run& run, const QString& what, const QString& path,
                                           bool makeFolders) {
    // A pattern's folders are made as they are needed, below -C DIR, and
    // never followed where they are links.
    if (const int error = makeFolders ? MakePatternFolders(run, path) : 0) {
        if (error == ENOTDIR)
            SayNotWritten(run, what, path,
                          QStringLiteral("a file stands where one of its folders would be"));
        else if (error == ELOOP)
            SayNotWritten(run, what, path,
                          QStringLiteral("one of its folders is a link, which extract never "
                                         "writes through (--force puts a folder in its place)"));
        else
            SayCreateFailed(run, what, path, error);
        return nullptr;
    }
    try {
        return std::make_unique<OutputTarget>(path, OutputFile::Sync::No, run.force);
    } catch (const PlatformError&) {
        SayCreateFailed(run, what, path, errno);
        return nullptr;
    }
}

// Puts the written file under its name, tells its path and writes its
// sidecar; false when another file took the name meanwhile.
bool CommitTarget(Run& run, OutputTarget& file, const QString& what, const QByteArray& sidecar) {
    if (!file.Commit()) {
        if (!file.NameTaken()) FailWrite(run.context.messages, file.path());
        SayExists(run, what, file.path(), "made meanwhile; left as it is");
        return false;
    }
    if (!run.quiet) run.context.out.Line(file.path().toUtf8());
    if (!sidecar.isEmpty()) WriteSidecar(run, what, file.path(), sidecar);
    return true;
}

// Writes picture entry n as `path`, its folders made first with
// `makeFolders`; false when it was left out (said and counted).
bool ExtractPictureAs(Run& run, int32_t n, const TocEntry& entry, const QString& path,
                      bool makeFolders, PictureTap* tap) {
    const Messages& messages = run.context.messages;
    const QString what = QStringLiteral("entry %1").arg(n);
    PictureExtent extent;
    try {
        extent = PictureExtentOf(entry);
    } catch (const PlatformError&) {
        messages.Say(QStringLiteral("%1: bad_extent: sectors %2 to %3 can't be read; not written")
                         .arg(what)
                         .arg(entry.StartSector)
                         .arg(entry.EndSector));
        ++run.problems;
        return false;
    }
    if (PathTaken(path) && !run.force) {
        if (!run.skipExisting)
            SayExists(run, what, path, "--force replaces it, --skip-existing skips it");
        else if (!SizeFits(run, path, extent))
            SayExists(run, what, path, "but not with the picture's size; --force replaces it");
        return false;
    }
    if (!HeldWhole(run, what, extent)) return false;
    if (run.map &&
        !TakeRescued(run.context, *run.map, entry, what, run.skipIncomplete, run.problems))
        return false;
    const std::unique_ptr<OutputTarget> file = CreateTarget(run, what, path, makeFolders);
    if (!file) return false;
    TaggedPicture tagged;
    if (!WritePicture(run, entry, extent, *file, what, tagged, tap)) return false;
    return CommitTarget(run, *file, what, tagged.sidecar);
}

// Writes `bytes`, a picture found on the card, as `path`, tagged from
// `entry` when given and asked for; false when it was left out (said and
// counted).
bool WriteHeldAs(Run& run, const QString& what, const QString& path, const QByteArray& bytes,
                 const TocEntry* entry, bool makeFolders) {
    if (PathTaken(path) && !run.force) {
        SayExists(run, what, path, "--force replaces it");
        return false;
    }
    const std::unique_ptr<OutputTarget> file = CreateTarget(run, what, path, makeFolders);
    if (!file) return false;
    TaggedPicture tagged{bytes, {}};
    if (entry && run.geo.Any())
        tagged = TagPicture(run.geo, bytes, *entry, run.context, what, run.problems);
    if (!file->Write(tagged.picture.constData(), size_t(tagged.picture.size())))
        FailWrite(run.context.messages, path);
    return CommitTarget(run, *file, what, tagged.sidecar);
}

void ExtractPicture(Run& run, int32_t n, const TocEntry& entry) {
    const QString name =
        run.names.Claim(ExpandNamePattern(run.pattern, entry, n, run.geo.zone, run.geo.places));
    ExtractPictureAs(run, n, entry, run.dir.isEmpty() ? name : QDir(run.dir).filePath(name),
                     name.contains(u'/'), nullptr);
}

int RunExtract(CommandContext& context) {
    const ParsedLine& line = context.line;
    const QString pattern = NamePatternOption(context);
    if (line.Has(opt::kForce) && line.Has(opt::kSkipExisting))
        context.messages.FailPlain(QStringLiteral("give --force or --skip-existing, not both"),
                                   kExitUsage);
    const GeotagSettings geo = GeotagSettingsOf(context);
    const QString dir = line.Value(opt::kDir);
    if (!dir.isEmpty() && !QDir(dir).exists() && !QDir().mkpath(dir))
        context.messages.FailPlain(QStringLiteral("cannot make the folder %1").arg(dir));

    context.out.KeepGoingWhenReaderLeaves();
    const std::unique_ptr<OpenedCard> opened = OpenCard(context);
    const LoopRange range = EntryRangeOf(context, opened->toc);

    Run run{context,
            *opened,
            dir,
            pattern,
            line.Has(opt::kForce),
            line.Has(opt::kSkipExisting),
            line.Has(opt::kKeepIncomplete),
            geo,
            RunPictureNames(FolderFoldsCase(dir, true)),
            0,
            RescueMapOption(context),
            line.Has(opt::kSkipIncomplete)};
    ClaimNamesBefore(run.card, range.first, pattern, geo.zone, run.names, geo.places);
    const LoopEnd end = ForEachEntry(run.card, range, context, QStringLiteral("extract"),
                                     [&](int32_t n, const TocEntry& entry, bool, bool) {
                                         if (IsPictureEntry(entry)) ExtractPicture(run, n, entry);
                                     });
    if (LoopHadProblems(context.messages, end, run.card)) ++run.problems;
    return run.problems > 0 ? kExitProblems : kExitDone;
}

}  // namespace

struct ExtractedPictures::State : Run {};

ExtractedPictures::ExtractedPictures(CommandContext& context, OpenedCard& card, bool force,
                                     const GeotagSettings& geo)
    : run_(new State{
          {context, card, {}, {}, force, false, false, geo, RunPictureNames(), 0, {}, false}}) {
    // The map tells its page, not each of its files.
    run_->quiet = true;
}

ExtractedPictures::~ExtractedPictures() = default;

bool ExtractedPictures::Write(int32_t n, const TocEntry& entry, const QString& path,
                              PictureTap& tap) {
    return ExtractPictureAs(*run_, n, entry, path, false, &tap);
}

int ExtractedPictures::Problems() const { return run_->problems; }

struct RecoveredFiles::State : Run {};

RecoveredFiles::RecoveredFiles(CommandContext& context, OpenedCard& card, bool force,
                               const GeotagSettings& geo, std::optional<RescueMap> map)
    : run_(new State{{context,
                      card,
                      {},
                      {},
                      force,
                      false,
                      true,
                      geo,
                      RunPictureNames(),
                      0,
                      std::move(map),
                      false,
                      true}}) {}

RecoveredFiles::~RecoveredFiles() = default;

bool RecoveredFiles::WriteEntry(int32_t n, const TocEntry& entry, const QString& path,
                                bool makeFolders) {
    return ExtractPictureAs(*run_, n, entry, path, makeFolders, nullptr);
}

bool RecoveredFiles::WriteHeld(const QString& what, const QString& path, const QByteArray& bytes,
                               const TocEntry* entry, bool makeFolders) {
    return WriteHeldAs(*run_, what, path, bytes, entry, makeFolders);
}

const std::optional<RescueMap>& RecoveredFiles::Map() const { return run_->map; }

int RecoveredFiles::Problems() const { return run_->problems; }

Command ExtractCommand() {
    return Command{
        QStringLiteral("extract"),
        QStringLiteral("the pictures as JPEG files"),
        {},
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Writes every picture entry (folder BILDER) as a JPEG file, byte for byte as the\n"
            "card holds it, and prints the path of each file written. A sector that can't be\n"
            "read is written as zeros. A picture the source holds only in part (a cut image)\n"
            "is left out, or with --keep-incomplete written without what lies outside; one\n"
            "wholly outside is never written. A file that can't be made is told and the run\n"
            "goes on. Each such problem is told on stderr, and the exit status is then 3.\n"
            "PATTERN names the files: {file} the card's file name, {date} YYYY-MM-DD from the\n"
            "date bytes (years below 80 are 20yy), {time} HHMMSS (universal time as stored),\n"
            "{n} the entry number; default {file}_{date}_{time}.jpg; a '/' stands between\n"
            "folders below DIR, which are made as needed. A name that comes twice\n"
            "on the card gets _2, _3 ... before its extension (also names that differ only in\n"
            "case, in a folder that does not tell case apart), whatever --range takes. An\n"
            "existing file is not replaced; --skip-existing skips it when its size is the\n"
            "picture's (with --geotag: no smaller than that less one EXIF block).\n"
            "--geotag writes the entry's position, height and UTC time into the picture's EXIF\n"
            "GPS tags (keeping everything else), and the local time into DateTimeOriginal when\n"
            "the picture has none, and where it was taken (the country whose border holds the\n"
            "position, its nearest place within --place-radius KM, default 30, and that\n"
            "place's region) into the XMP and IPTC location fields, a picture's own kept\n"
            "unless --force (--no-places: none); --sidecar writes them into PICTURE.xmp\n"
            "instead or as well. {city}, {region}, {country} and {cc} name files by place.\n"
            "An existing PICTURE.xmp is left as it is; with --force it keeps every property\n"
            "but the GPS and date ones this program writes, which are put in anew.\n"
            "A picture the tags can't go into is written as it is, with a problem; so is one\n"
            "of more than 64 MiB (too_large), which is written as it comes, never held.\n"
            "With --map FILE.map, the map 'image --map' kept while it rescued the image, a\n"
            "picture the rescue did not get whole is told (incomplete, with the bytes it\n"
            "lacks) and written with zeros there, or left out with --skip-incomplete."),
        {opt::kRange, opt::kDir, opt::kName, opt::kSkipExisting,
         opt::kForce.WithHelp(QStringLiteral("replace existing files")), opt::kKeepIncomplete,
         opt::kGeotag, opt::kSidecar, opt::kTz, opt::kNoPlaces, opt::kPlaceRadius,
         opt::kMap.WithValue(QStringLiteral("FILE.map"),
                             QStringLiteral("the map of the rescue that made the image: a picture "
                                            "it did not get whole is told as incomplete")),
         opt::kSkipIncomplete},
        SourceUse::Required,
        RunExtract,
    };
}

}  // namespace gpscard::cli
