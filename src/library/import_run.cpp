#include "library/import_run.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <future>
#include <vector>

#include "card/card_reader.h"
#include "geo/name_pattern.h"
#include "geo/xmp_sidecar.h"
#include "library/card_identity.h"
#include "library/catalog.h"
#include "library/sha256.h"
#include "library/verified_copy.h"
#include "pictures/picture_names.h"
#include "platform/core/ansi.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

// None of the logger's pictures comes near it; a damaged entry claiming
// gigabytes is not read into memory.
constexpr int64_t kMaxImportedBytes = 256 << 20;
// Names tried before a picture is given up as having none free.
constexpr int kMaxNumberedNames = 10'000;
// Pictures written and read back are marked in batches: one folder flush
// and one catalog commit for many pictures instead of each. Each picture's
// data is on the disk before its file has a name; one that is killed
// before its batch is marked is found whole by the next run and taken.
constexpr size_t kBatchPictures = 32;
constexpr qsizetype kBatchBytes = 64 << 20;

struct Destination {
    QString name;  // as the catalog names it
    QString root;
    QString PathOf(const QString& relative) const { return root + u'/' + relative; }
};

bool Exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// name_2.jpg, name_3.jpg ... for k = 2, 3 ...; the folders stay.
QString NumberedName(const QString& name, int k) {
    if (k == 1) return name;
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool extension = dot > slash + 1;
    const QString stem = extension ? name.left(dot) : name;
    return stem + u'_' + QString::number(k) + (extension ? name.mid(dot) : QString());
}

struct Run {
    CardReader& reader;
    Catalog& catalog;
    const ImportRequest& request;
    ImportVoice& voice;
    std::vector<Destination> destinations;
    int64_t cardId = 0;
    int64_t importId = 0;
    ImportTotals totals;
    std::vector<Catalog::Marked> batch;
    QStringList batchFolders;
    qsizetype batchBytes = 0;
};

// Flushes the folders of the batch's files, then marks its pictures.
void MarkBatch(Run& run) {
    if (run.batch.empty()) return;
    if (!SyncFolders(run.batchFolders))
        throw ImportStopped{QStringLiteral("cannot flush the folders %1 to the disk")
                                .arg(run.batchFolders.join(QStringLiteral(", ")))};
    run.catalog.MarkAllImported(run.batch);
    run.totals.imported += int64_t(run.batch.size());
    run.batch.clear();
    run.batchFolders.clear();
    run.batchBytes = 0;
}

// One file of a picture, to be put in every destination.
struct Part {
    QString relative;
    const QByteArray* bytes;
    QString kind;
};

// Whether a file of this path, in this destination, may become `bytes`:
// the catalog has no file there, and the disk none or one with exactly
// these bytes.
bool MayHold(Run& run, const Destination& destination, const Part& part) {
    if (run.catalog.PathTaken(destination.name, part.relative)) return false;
    const QString path = destination.PathOf(part.relative);
    return !Exists(path) || ReadsBackAs(path, *part.bytes);
}

// Writes each part into `destination` and reads it back, up to the first
// that is not there whole. Touches nothing but the files: one runs per
// destination at the same time.
std::vector<VerifiedCopy> CopyParts(const Destination& destination,
                                    const std::vector<Part>& parts) {
    std::vector<VerifiedCopy> copies;
    for (const Part& part : parts) {
        copies.push_back(WriteVerified(destination.root, part.relative, *part.bytes, false));
        const VerifiedCopy::Kind kind = copies.back().kind;
        if (kind != VerifiedCopy::Kind::Written && kind != VerifiedCopy::Kind::Adopted) break;
    }
    return copies;
}

// Tells what CopyParts did in `destination`; the catalog's rows for the
// files written. False when one is left out (told).
bool TellCopies(Run& run, int32_t n, const Destination& destination, const std::vector<Part>& parts,
                const std::vector<VerifiedCopy>& copies, std::vector<Catalog::File>& rows) {
    for (size_t i = 0; i < copies.size(); ++i) {
        const Part& part = parts[i];
        const VerifiedCopy& copy = copies[i];
        const QString path = destination.PathOf(part.relative);
        switch (copy.kind) {
            case VerifiedCopy::Kind::Written:
            case VerifiedCopy::Kind::Adopted:
                run.voice.Written(path);
                rows.push_back({destination.name, part.relative, part.kind, part.bytes->size(),
                                Sha256Hex(*part.bytes)});
                break;
            case VerifiedCopy::Kind::Taken:
                run.voice.Problem(n,
                                  QStringLiteral("not_written: %1 was made meanwhile; left as it "
                                                 "is, the picture not imported")
                                      .arg(path));
                return false;
            case VerifiedCopy::Kind::Mismatch:
                run.voice.Problem(n, QStringLiteral("not_verified: %1 %2; removed, the picture not "
                                                    "imported")
                                         .arg(path, copy.why));
                return false;
            case VerifiedCopy::Kind::Failed:
                throw ImportStopped{QStringLiteral("cannot write %1: %2").arg(path, copy.why)};
        }
    }
    return true;
}

bool WriteParts(Run& run, int32_t n, const Destination& destination, const std::vector<Part>& parts,
                std::vector<Catalog::File>& rows) {
    return TellCopies(run, n, destination, parts, CopyParts(destination, parts), rows);
}

// The parts written into every destination, the destinations at the same
// time (each copy waits for its own disk's flush and read). A copy left in
// one destination when another fails stands unmarked there, as one a killed
// run left: the next run takes it.
bool WriteEverywhere(Run& run, int32_t n, const std::vector<Part>& parts,
                     std::vector<Catalog::File>& rows) {
    std::vector<std::future<std::vector<VerifiedCopy>>> others;
    for (size_t d = 1; d < run.destinations.size(); ++d)
        others.push_back(std::async(std::launch::async, CopyParts, std::cref(run.destinations[d]),
                                    std::cref(parts)));
    std::vector<std::vector<VerifiedCopy>> copies{CopyParts(run.destinations[0], parts)};
    for (auto& other : others) copies.push_back(other.get());
    for (size_t d = 0; d < run.destinations.size(); ++d)
        if (!TellCopies(run, n, run.destinations[d], parts, copies[d], rows)) return false;
    return true;
}

// The picture's bytes from the card, or nothing when it can't be had whole
// (told).
std::optional<QByteArray> ReadWhole(Run& run, int32_t n, const TocEntry& entry) {
    PictureExtent extent;
    try {
        extent = PictureExtentOf(entry);
    } catch (const PlatformError&) {
        run.voice.Problem(n, QStringLiteral("bad_extent: sectors %1 to %2 can't be read; not "
                                            "imported")
                                 .arg(int64_t{entry.StartSector} + 1)
                                 .arg(int64_t{entry.EndSector} + 1));
        return std::nullopt;
    }
    const int64_t bytes = (int64_t{extent.lastSector} - extent.firstSector + 1) * kSectorSize;
    if (bytes > kMaxImportedBytes) {
        run.voice.Problem(n, QStringLiteral("too_large: %1 bytes; not imported").arg(bytes));
        return std::nullopt;
    }
    PictureBytes picture = ReadPictureBytes(run.reader.Source(), entry);
    if (picture.problems.empty()) return std::move(picture.bytes);
    for (const CopyProblem& problem : picture.problems)
        run.voice.Problem(n, QStringLiteral("%1: sectors %2 to %3; not imported, a later run "
                                            "tries again")
                                 .arg(QLatin1String(ProblemCode(problem.kind)))
                                 .arg(problem.first)
                                 .arg(problem.last));
    return std::nullopt;
}

std::vector<Part> PartsOf(const QString& name, const ImportVoice::Prepared& prepared) {
    std::vector<Part> parts{{name, &prepared.picture, QStringLiteral("picture")}};
    if (!prepared.sidecar.isEmpty())
        parts.push_back({SidecarName(name), &prepared.sidecar, QStringLiteral("sidecar")});
    return parts;
}

void ImportNew(Run& run, int32_t n, const TocEntry& entry, const QString& name,
               const QByteArray& recordHash) {
    std::optional<QByteArray> bytes = ReadWhole(run, n, entry);
    if (!bytes) return;
    const ImportVoice::Prepared prepared = run.voice.Prepare(n, entry, std::move(*bytes));
    std::vector<Part> parts;
    for (int k = 1;; ++k) {
        if (k > kMaxNumberedNames)
            return run.voice.Problem(n, QStringLiteral("not_written: no free name for %1; not "
                                                       "imported")
                                            .arg(name));
        parts = PartsOf(NumberedName(name, k), prepared);
        bool free = true;
        for (const Destination& destination : run.destinations)
            for (const Part& part : parts) free = free && MayHold(run, destination, part);
        if (free) break;
    }
    std::vector<Catalog::File> rows;
    if (!WriteEverywhere(run, n, parts, rows)) return;
    run.batchBytes += prepared.picture.size();
    run.batch.push_back({{run.cardId, run.importId, n, recordHash, TakenUtcText(entry)}, rows});
    if (run.batch.size() >= kBatchPictures || run.batchBytes >= kBatchBytes) MarkBatch(run);
}

// --restore: the files of an imported picture that are gone are written
// anew under their names.
void Restore(Run& run, int32_t n, const TocEntry& entry, int64_t pictureId) {
    std::vector<std::pair<const Destination*, Catalog::File>> missing;
    for (const Catalog::File& file : run.catalog.FilesOf(pictureId))
        for (const Destination& destination : run.destinations)
            if (destination.name == file.destination && !Exists(destination.PathOf(file.path)))
                missing.emplace_back(&destination, file);
    if (missing.empty()) return;
    std::optional<QByteArray> bytes = ReadWhole(run, n, entry);
    if (!bytes) return;
    const ImportVoice::Prepared prepared = run.voice.Prepare(n, entry, std::move(*bytes));
    std::vector<Catalog::File> rows;
    for (const auto& [destination, file] : missing) {
        const bool sidecar = file.kind == QStringLiteral("sidecar");
        if (sidecar && prepared.sidecar.isEmpty()) continue;
        const Part part{file.path, sidecar ? &prepared.sidecar : &prepared.picture, file.kind};
        if (!WriteParts(run, n, *destination, {part}, rows)) return;
    }
    if (rows.empty()) return;
    if (!SyncFolders(run.batchFolders))
        throw ImportStopped{QStringLiteral("cannot flush the folders %1 to the disk")
                                .arg(run.batchFolders.join(QStringLiteral(", ")))};
    run.catalog.ReplaceFiles(pictureId, rows);
    ++run.totals.restored;
}

}  // namespace

ImportTotals ImportCard(CardReader& reader, const MasterToc& toc, Catalog& catalog,
                        const ImportRequest& request, ImportVoice& voice) {
    Run run{reader, catalog, request, voice, {{Catalog::kLibrary, request.library}}, 0, 0,
            {},     {},      {},      0};
    if (!request.backup.isEmpty())
        run.destinations.push_back({QFileInfo(request.backup).absoluteFilePath(), request.backup});

    const int32_t count = std::max(toc.EntryCount, 0);
    Catalog::CardFacts card{VolumeLabelText(toc.VolumeLabel), int64_t{toc.VolumeSize}, {}};
    for (int32_t n = 1; n <= std::min(count, kFingerprintRecords); ++n)
        card.firstRecordHashes.push_back(RecordHash(reader.ReadEntry(n)));
    run.cardId = catalog.CardId(card);
    run.importId = catalog.StartImport(run.cardId, request.source);

    RunPictureNames names;
    try {
        reader.ReadEntries(1, count, [&](int32_t n, const TocEntry& entry, bool read) {
            if (run.totals.interrupted || !read || !IsPictureEntry(entry)) return;
            if (voice.Interrupted()) {
                run.totals.interrupted = true;
                return;
            }
            const QString name = names.Claim(
                ExpandNamePattern(request.pattern, entry, n, request.zone, request.places));
            const QByteArray recordHash = RecordHash(entry);
            if (const std::optional<int64_t> known = catalog.PictureId(run.cardId, n, recordHash)) {
                ++run.totals.known;
                if (request.restore) Restore(run, n, entry, *known);
                return;
            }
            ImportNew(run, n, entry, name, recordHash);
        });
    } catch (const ImportStopped&) {
        // What was written whole before the destination failed is marked.
        MarkBatch(run);
        throw;
    }
    MarkBatch(run);
    catalog.FinishImport(run.importId, run.totals.imported + run.totals.restored);
    return run.totals;
}

}  // namespace gpscard
