// import: the new pictures of a card into a library, verified, with a
// catalog that remembers them; --list: the cards the library knows.
#include <QFileInfo>

#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/import_card.h"
#include "cli/options.h"
#include "cli/table_out.h"
#include "library/catalog.h"
#include "library/sql_statement.h"
#include "platform/core/json_line.h"

namespace gpscard::cli {
namespace {

// Serves the import command in two ways: --list prints what the catalog remembers of each card and
// opens no card, while a plain import opens SOURCE and hands it to ImportOpenedCard. RunImport
// takes the --list branch before it reads the import options. ListLibrary collects the cards from
// a catalog opened read-only, then writes them as TSV or as one JSON object per line.
// ImportCommand ties the help, the options and RunImport together.
int ListLibrary(CommandContext& context) {
    const QString library = context.line.Value(opt::kLibrary);
    if (library.isEmpty())
        context.messages.FailUsage(QStringLiteral("give the library with -C LIBRARY"),
                                   QStringLiteral("import"));
    const bool json = context.line.Has(opt::kJson);
    std::vector<Catalog::CardSummary> cards;
    // A library nothing was imported into knows no card.
    if (QFileInfo::exists(Catalog::PathIn(library))) {
        // The rows are fetched in full before the first is written, so a catalog that fails part
        // way leaves no half table. The Catalog is a temporary, gone when this statement ends; the
        // output below works from the vector alone.
        try {
            cards = Catalog(library, Catalog::Access::ReadOnly).Cards();
        } catch (const CatalogError& error) {
            context.messages.FailPlain(QStringLiteral("catalog: %1").arg(error.Text()));
        }
    }
    // Written even when no card is known, so an empty library gives a header in TSV and no line at
    // all in JSON.
    if (!json)
        WriteTsvRow(context.out, {"label", "size", "pictures", "first", "last", "last_import"});
    for (const Catalog::CardSummary& card : cards) {
        if (json) {
            // Changes `line` through the reference; the result is not used. An empty text becomes
            // null here, while the TSV row below keeps it as an empty cell.
            const auto textOrNull = [](JsonLine& line, const char* key, const QString& text) {
                if (text.isEmpty()) return line.Null(key);
                return line.Text(key, text);
            };
            JsonLine line;
            line.Text("label", card.label)
                .Int("size", card.sizeBytes)
                .Int("pictures", card.pictures);
            textOrNull(line, "first", card.firstTaken);
            textOrNull(line, "last", card.lastTaken);
            textOrNull(line, "last_import", card.lastImport);
            context.out.Line(line.Done());
        } else {
            WriteTsvRow(context.out, {card.label.toUtf8(), QByteArray::number(card.sizeBytes),
                                      QByteArray::number(card.pictures), card.firstTaken.toUtf8(),
                                      card.lastTaken.toUtf8(), card.lastImport.toUtf8()});
        }
    }
    // Knowing no card is no failure: a library without a catalog file ends here too.
    return kExitDone;
}

int RunImport(CommandContext& context) {
    if (context.line.Has(opt::kList)) return ListLibrary(context);
    // Read before the card is opened, so a wrong option is told without touching the source.
    const ImportOptions options = ImportOptionsOf(context);
    context.out.KeepGoingWhenReaderLeaves();
    // Owned here because ImportOpenedCard takes a reference; the card has to stay open until it
    // returns.
    const std::unique_ptr<OpenedCard> card = OpenCard(context);
    return ImportOpenedCard(context, *card, options);
}

}  // namespace

// RequiredUnlessList belongs with the branch at the top of RunImport, which lists without opening
// a source. Change the two together.
Command ImportCommand() {
    return Command{
        QStringLiteral("import"),
        QStringLiteral("the new pictures into a library, verified, with a catalog"),
        QStringLiteral("-C LIBRARY"),
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Copies the picture entries of the card that the library's catalog\n"
            "(LIBRARY/.gpscard/catalog.sqlite) lacks into LIBRARY, and prints the path of\n"
            "each file. Each file is written, synced, read back from the disk (not from the\n"
            "page cache) and compared with what was to be written; only then is the picture\n"
            "marked imported, together with its files. With --also it is written and verified\n"
            "in BACKUP as well, and counts as imported only when both hold it. A picture\n"
            "that reads back different is removed again and told (exit status 3); a folder\n"
            "that takes no more files ends the import (status 1). A picture imported before\n"
            "is not read again, also when its file was removed from the library; --restore\n"
            "writes such files anew. The card is known again by its label, size and first\n"
            "records; an entry by its number and its record's hash.\n"
            "PATTERN names the files below LIBRARY as extract's --name does, '/' between\n"
            "folders; default {localdate}/{file}_{localtime}.jpg. A name taken by another\n"
            "file gets _2, _3 ...; no file is ever replaced.\n"
            "--list prints the cards the library knows: label, size, pictures imported, the\n"
            "first and last picture's date and time (UTC), and when the last import ended.\n"
            "Two imports into one library take turns."),
        {opt::kLibrary, opt::kAlso, opt::kName, opt::kGeotag, opt::kSidecar, opt::kTz,
         opt::kNoPlaces, opt::kPlaceRadius, opt::kRestore, opt::kList, opt::kJson},
        SourceUse::RequiredUnlessList,
        RunImport,
    };
}

}  // namespace gpscard::cli
