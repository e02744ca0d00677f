// export: the positions for map programs and for exiftool.
#include "cli/commands.h"
#include "cli/destination.h"
#include "cli/exit_codes.h"
#include "cli/track_documents_run.h"

namespace gpscard::cli {
namespace {

// The names are matched exactly, so KML in capitals is refused, as is an empty format. A format
// that matches nothing leaves the writer null, and that is the sole test for a bad name: a new
// format needs one more line here, plus its name in the message and the help text.
int RunExport(CommandContext& context) {
    const QString format = context.line.Value(QStringLiteral("as"));
    TrackDocumentWriter write = nullptr;
    if (format == u"kml") write = KmlDocument;
    if (format == u"geojson") write = GeoJsonDocument;
    if (format == u"csv") write = CsvDocument;
    if (!write) {
        context.messages.SayPlain(
            QStringLiteral("--as takes kml, geojson or csv; got '%1'").arg(format));
        return kExitUsage;
    }
    // The formats differ only in the writer passed on; the shared run decides the exit status.
    return RunTrackDocument(context, write);
}

}  // namespace

// The options are gathered in a vector first because LinkOptions gives several at once, which a
// braced list can't take in. The same link options are added to gpx, so a change to them shows in
// both commands.
Command ExportCommand() {
    std::vector<OptionSpec> options{
        {QStringLiteral("as"), {}, QStringLiteral("FORMAT"), QStringLiteral("kml, geojson or csv")},
        OutputOption(QStringLiteral("FILE")),
        ForceOption()};
    for (OptionSpec& o : LinkOptions()) options.push_back(std::move(o));
    return Command{
        QStringLiteral("export"),
        QStringLiteral("the positions as KML, GeoJSON or CSV"),
        QStringLiteral("--as kml|geojson|csv [-o FILE|-] [--force] [--links-to DIR] SOURCE"),
        QStringLiteral(
            "Writes the pictures with a position and the track for map programs: KML (a\n"
            "placemark per picture showing it, the track as a line) or GeoJSON (a point per\n"
            "picture, the track as a line string); or CSV with exiftool's tag names, one row\n"
            "per picture, for 'exiftool -csv=FILE DIR' on pictures extracted into DIR (give\n"
            "--links-to DIR here). To stdout unless -o names a file."),
        options,
        SourceUse::Required,
        RunExport,
    };
}

}  // namespace gpscard::cli
