// gpx: the track and the pictures' positions as GPX 1.1.
#include "cli/commands.h"
#include "cli/track_documents_run.h"
#include "documents/document_formats.h"

namespace gpscard::cli {
namespace {

// The lookup result is dereferenced unchecked, so the format table must keep an entry named "gpx".
const DocumentFormat& Gpx() { return *FindDocumentFormat(QStringLiteral("gpx")); }

// Only the writer is particular to GPX; RunTrackDocument does the rest of the run.
int RunGpx(CommandContext& context) { return RunTrackDocument(context, Gpx().writer); }

}  // namespace

// Name and summary come from the same table entry as the writer, so renaming the format there also
// renames the command.
Command GpxCommand() {
    return Command{
        Gpx().name,
        Gpx().summary,
        {},
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Writes a GPX 1.1 document: a waypoint per picture with a position (its height,\n"
            "time in UTC and name; with --links-to a link to its extracted file), then the\n"
            "track of every entry with a position, in entry order, a new segment wherever\n"
            "the time goes backwards. An entry at 0/0 has no position. To stdout unless -o\n"
            "names a file."),
        LinkOptions(),
        SourceUse::Required,
        RunGpx,
    };
}

}  // namespace gpscard::cli
