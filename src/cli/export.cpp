// export: the positions for map programs and for exiftool.
#include <unistd.h>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/track_documents_run.h"
#include "documents/document_formats.h"

namespace gpscard::cli {
namespace {

// The formats --as names: every document but those with a command of their
// own.
std::vector<const DocumentFormat*> Formats() {
    // The pointers refer to elements of DocumentFormats(), so that list must outlive their use.
    // Help, usage text and lookup all go through this filter, which keeps them in agreement.
    std::vector<const DocumentFormat*> formats;
    for (const DocumentFormat& format : DocumentFormats())
        if (!format.ownCommand) formats.push_back(&format);
    return formats;
}

// "kml, geojson or csv", and the like.
QString FormatList(QString DocumentFormat::*field, const QString& comma, const QString& last) {
    QString text;
    const std::vector<const DocumentFormat*> formats = Formats();
    for (size_t i = 0; i < formats.size(); ++i) {
        // The separator goes before each item but the first, and the final item gets the other
        // one: three items give "kml, geojson or csv", two are joined by last alone, one gets
        // neither.
        if (i > 0) text += i + 1 == formats.size() ? last : comma;
        text += formats[i]->*field;
    }
    return text;
}

QString Description() {
    QString text = QStringLiteral(
        "Writes the pictures with a position and the track in the format --as names:\n");
    std::vector<HelpRow> rows;
    for (const DocumentFormat* format : Formats()) rows.push_back({format->name, format->summary});
    return text + HelpRows(rows) +
           QStringLiteral(
               "The track's lines split where the GPX's segments do (the time goes backwards);\n"
               "a line of one point is left out. When a point of the track has no height, every\n"
               "point of it is written without one. The CSV is for 'exiftool -csv=FILE DIR' on\n"
               "pictures extracted into DIR (give --links-to DIR here): exiftool takes each\n"
               "side from the reference column beside the signed number. To stdout unless -o\n"
               "names a file.");
}

// Looks the name up by an exact, case-sensitive match and hands that format's writer to
// RunTrackDocument, whose result becomes the command's.
int RunExport(CommandContext& context) {
    const QString name = context.line.Value(opt::kAs);
    for (const DocumentFormat* format : Formats()) {
        if (format->name != name) continue;
        const QString output = context.line.Value(opt::kOutput);
        // Binary output is refused just where it would land on a terminal: no -o, or "-o -", with
        // stdout a tty. A named file or a pipe passes.
        if (format->binary && (output.isEmpty() || output == u'-') && ::isatty(1) == 1)
            context.messages.FailUsage(
                QStringLiteral("%1 is no text for a terminal: give -o FILE.%2, or a pipe")
                    .arg(format->title, format->name),
                QStringLiteral("export"));
        return RunTrackDocument(context, format->writer);
    }
    // Reached when no format matched. FailPlain has to end the command by throwing, as no return
    // value follows it.
    context.messages.FailPlain(
        QStringLiteral("--as takes %1; got '%2'")
            .arg(FormatList(&DocumentFormat::name, QStringLiteral(", "), QStringLiteral(" or ")),
                 name),
        kExitUsage);
}

}  // namespace

Command ExportCommand() {
    const QString names =
        FormatList(&DocumentFormat::name, QStringLiteral(", "), QStringLiteral(" or "));
    // The help text of --as is the list of names itself; the link options come after it.
    std::vector<OptionSpec> options{opt::kAs.WithHelp(names)};
    for (OptionSpec& o : LinkOptions()) options.push_back(std::move(o));
    // The initializers are positional, so their order must follow Command's fields. The usage text
    // passes the same separator twice, which gives "kml|geojson|csv" with no special last joint.
    return Command{
        QStringLiteral("export"),
        QStringLiteral("the positions as ") +
            FormatList(&DocumentFormat::title, QStringLiteral(", "), QStringLiteral(" or ")),
        QStringLiteral("--as %1").arg(
            FormatList(&DocumentFormat::name, QStringLiteral("|"), QStringLiteral("|"))),
        QStringLiteral("SOURCE"),
        Description(),
        options,
        SourceUse::Required,
        RunExport,
    };
}

}  // namespace gpscard::cli
