// tag: the card's positions and times into pictures extracted before, found
// by the names extract gives them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <variant>

#include "card/card_reader.h"
#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/entry_loop.h"
#include "cli/exit_codes.h"
#include "cli/geotag_step.h"
#include "cli/options.h"
#include "cli/output_target.h"
#include "cli/picture_naming.h"
#include "cli/sidecar_file.h"
#include "geo/name_pattern.h"
#include "geo/xmp_sidecar.h"
#include "pictures/folder_case.h"
#include "pictures/picture_names.h"
#include "platform/core/platform_error.h"

namespace gpscard::cli {
namespace {

// State shared by the steps of one run. The operands fill `dirs` and `files` before the card is
// read, the entry loop marks `fileMatched`, and `problems` above zero at the end gives the exit
// status for problems.
struct TagRun {
    CommandContext& context;
    GeotagSettings geo;
    bool force = false;
    std::vector<QString> dirs;
    std::map<QString, QString> files;  // file name -> path as given
    std::map<QString, bool> fileMatched;
    int problems = 0;
};

// Saying and counting go together here, so a problem told on stderr also shows in the exit status.
void SayProblem(TagRun& run, const QString& text) {
    run.context.messages.Say(text);
    ++run.problems;
}

// Puts `bytes` under `path`, whole or not at all, with the mode (and where
// it may, the owner) of the file it replaces; false when that failed (said,
// and counted).
bool Replace(TagRun& run, const QString& what, const QString& path, const QByteArray& bytes) {
    try {
        OutputTarget file(path);
        // The steps run in order and stop at the first that fails, so Commit is reached only with
        // the mode set and all bytes written.
        if (file.KeepModeOfFinalName() && file.Write(bytes.constData(), size_t(bytes.size())) &&
            file.Commit()) {
            // Printed after the commit, so stdout lists only files that were really replaced.
            run.context.out.Line(path.toUtf8());
            return true;
        }
    } catch (const PlatformError&) {
    }
    // Reached both when a step returned false and when a PlatformError was thrown; the empty catch
    // leads both to one message.
    SayProblem(run, QStringLiteral("%1: not_written: %2 could not be written").arg(what, path));
    return false;
}

// Without --force anything already under the sidecar's name stops the write. With it,
// SidecarContent decides whether the old content is merged, replaced or refused.
void TagSidecar(TagRun& run, const QString& what, const QString& picturePath,
                const QByteArray& ours) {
    const QString path = SidecarName(picturePath);
    if (PathTaken(path) && !run.force)
        return SayProblem(run, QStringLiteral("%1: not_written: %2 exists (--force puts the GPS "
                                              "and date properties in)")
                                   .arg(what, path));
    const std::variant<QByteArray, SidecarRefusal> content = SidecarContent(path, ours);
    // A refusal returns before Replace, which is what leaves the existing sidecar untouched. Its
    // kind and reason go into the message as they are.
    if (const SidecarRefusal* refusal = std::get_if<SidecarRefusal>(&content))
        return SayProblem(
            run, QStringLiteral("%1: %2: %3: %4").arg(what, refusal->kind, path, refusal->why));
    Replace(run, what, path, std::get<QByteArray>(content));
}

// Tags one picture file from its card entry. The file is read whole, TagPicture gives back the
// picture and sidecar bytes, and each is written only if there is something to write.
void TagFile(TagRun& run, const QString& what, const QString& path, const TocEntry& entry) {
    QFile file(path);
    // Checked before opening, because the whole picture is held in memory below.
    if (file.size() > kMaxHeldPicture)
        return SayProblem(run, QStringLiteral("%1: too_large: %2 holds more than the %3 MiB a "
                                              "picture is tagged in; left as it is")
                                   .arg(what, path)
                                   .arg(kMaxHeldPicture >> 20));
    if (!file.open(QIODevice::ReadOnly))
        return SayProblem(
            run, QStringLiteral("%1: not_read: %2: %3").arg(what, path, file.errorString()));
    const QByteArray picture = file.readAll();
    file.close();
    // Also gets the problem count, along with the `what` that starts this entry's messages.
    const TaggedPicture tagged =
        TagPicture(run.geo, picture, entry, run.context, what, run.problems);
    // A picture whose bytes did not change is neither rewritten nor printed. When only sidecars
    // are asked for, the picture is left alone even if the bytes differ.
    if (run.geo.geotag && tagged.picture != picture) Replace(run, what, path, tagged.picture);
    // Empty bytes mean there is no sidecar to write for this entry.
    if (!tagged.sidecar.isEmpty()) TagSidecar(run, what, path, tagged.sidecar);
}

// The places where the picture that extract names `name` may be.
std::vector<QString> PlacesOf(TagRun& run, const QString& name) {
    // One name can stand in several of the folders and among the files given as well, so all
    // places are collected and none ends the search.
    std::vector<QString> places;
    for (const QString& dir : run.dirs) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).isFile()) places.push_back(path);
    }
    if (const auto it = run.files.find(name); it != run.files.end()) {
        places.push_back(it->second);
        // Noted so that RunTag can tell at the end which of the files given matched no picture.
        run.fileMatched[name] = true;
    }
    return places;
}

int RunTag(CommandContext& context) {
    const ParsedLine& line = context.line;
    const QString pattern = NamePatternOption(context);
    TagRun run{context, GeotagSettingsOf(context), line.Has(opt::kForce), {}, {}, {}, 0};
    // The pictures themselves unless only sidecars are asked for.
    run.geo.geotag = line.Has(opt::kGeotag) || !run.geo.sidecar;
    // The operands are sorted out before the card is opened, so a wrong path ends the run before
    // any picture is touched.
    for (const QString& operand : line.operands) {
        const QFileInfo info(operand);
        if (info.isDir())
            run.dirs.push_back(operand);
        else if (info.isFile())
            run.files[info.fileName()] = operand;
        else
            context.messages.FailPlain(
                QStringLiteral("%1 is neither a folder nor a picture file").arg(operand));
    }
    const std::unique_ptr<OpenedCard> card = OpenCard(context);
    // Whether names fold case is asked of the first folder only, or of the current folder when
    // just files were given.
    RunPictureNames names(
        FolderFoldsCase(run.dirs.empty() ? QStringLiteral(".") : run.dirs[0], false));
    int found = 0;
    const LoopEnd end = ForEachEntry(
        *card, LoopRange{1, card->toc.EntryCount}, context, QStringLiteral("tag"),
        [&](int32_t n, const TocEntry& entry, bool, bool) {
            if (!IsPictureEntry(entry)) return;
            // Claimed for each picture entry in card order, before any file is looked for, so a
            // picture missing from the folders still passes through `names`. Skipping it could
            // shift the names of later ones away from those extract gives.
            const QString name =
                names.Claim(ExpandNamePattern(pattern, entry, n, run.geo.zone, run.geo.places));
            for (const QString& path : PlacesOf(run, name)) {
                // Counts files rather than pictures: one name present in two folders adds two.
                ++found;
                TagFile(run, QStringLiteral("entry %1").arg(n), path, entry);
            }
        });
    // Can only be told after the loop, since any entry up to the last may match a file.
    for (const auto& [name, path] : run.files)
        if (!run.fileMatched.count(name))
            SayProblem(run, QStringLiteral("not_matched: %1: no picture of the card is named so; "
                                           "left as it is")
                                .arg(path));
    // One message covers all folders, and only when nothing was found anywhere; files given by
    // name have been told one by one above.
    if (found == 0 && !run.dirs.empty())
        SayProblem(run, QStringLiteral("not_matched: no picture of the card found in %1")
                            .arg(QStringList(run.dirs.begin(), run.dirs.end()).join(u", ")));
    // Whatever the loop met adds one here, however much it was, as only zero or more matters for
    // the status.
    if (LoopHadProblems(context.messages, end, *card)) ++run.problems;
    return run.problems > 0 ? kExitProblems : kExitDone;
}

}  // namespace

// SourceUse::CardOption makes CheckOperands demand either --card or --auto and at least one
// operand, so RunTag can take the operands as folders and files.
Command TagCommand() {
    return Command{
        QStringLiteral("tag"),
        QStringLiteral("tag pictures extracted before"),
        QStringLiteral("--card SOURCE"),
        QStringLiteral("DIR|FILE..."),
        QStringLiteral(
            "Finds the card's pictures among the files given, or in the folders given, by\n"
            "the names extract gives them (--name as for extract), and writes each entry's\n"
            "position, height and UTC time into its picture's EXIF GPS tags, as extract\n"
            "--geotag does, and prints the path of each file written. --sidecar writes\n"
            "PICTURE.xmp instead (the pictures stay as they are), --sidecar --geotag both;\n"
            "with them where it was taken, as extract --geotag writes it (a picture's own\n"
            "location fields are kept unless --force).\n"
            "An existing PICTURE.xmp is left as it is; with --force it keeps every property\n"
            "but the GPS and date ones this program writes, which are put in anew. A file\n"
            "given that no picture of the card is named as, and a folder without any, are\n"
            "told on stderr (exit status 3)."),
        {opt::kCard, opt::kName, opt::kSidecar, opt::kGeotag,
         opt::kForce.WithHelp(QStringLiteral("put the GPS and date properties into existing "
                                             "sidecars")),
         opt::kTz, opt::kNoPlaces, opt::kPlaceRadius},
        SourceUse::CardOption,
        RunTag,
    };
}

}  // namespace gpscard::cli
