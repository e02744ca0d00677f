// devices: the drive list, and which drives hold a logger's card.

#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/table_out.h"
#include "platform/core/json_line.h"
#include "platform/dbus/udisks_drive_lister.h"

namespace gpscard::cli {
namespace {

QByteArray YesNo(bool value) { return value ? "yes" : "no"; }

// Writes one line per drive, in the order the lister gives them. The status is 0 even when there
// is no drive or one may not be read, as the latter is told in its own line.
int RunDevices(CommandContext& context) {
    UdisksDriveLister lister;
    const std::vector<DriveItem> items = lister.List();
    const bool json = context.line.Has(opt::kJson);
    // Only the TSV form has a header, since each JSON object carries its keys. The names must stay
    // in the order of the row written below.
    if (!json) WriteTsvRow(context.out, {"path", "size", "model", "removable", "card"});
    for (const DriveItem& item : items) {
        const DriveFacts facts = ReadDriveFacts(item.devicePath);
        // `card` has three states: true, false, and empty for a drive the user may not read. A
        // drive that is not removable gets false without being opened.
        const bool removable = item.kind == DriveKind::Removable;
        // Only drives that can hold a card are read, as in the window's search.
        const std::optional<bool> card = removable ? HoldsCard(item.devicePath) : false;
        if (json) {
            // An unknown size and an unreadable drive both come out as null, so the keys are the
            // same in each line.
            context.out.Line(JsonLine()
                                 .Text("path", item.devicePath)
                                 .IntOrNull("size", facts.sizeBytes)
                                 .Text("model", facts.model)
                                 .Bool("removable", removable)
                                 .BoolOrNull("card", card)
                                 .Done());
        } else {
            // TSV has no null: an unknown size is an empty field, and a drive that may not be read
            // says "no access", which keeps it apart from "no".
            WriteTsvRow(context.out,
                        {item.devicePath.toUtf8(),
                         facts.sizeBytes ? QByteArray::number(*facts.sizeBytes) : QByteArray(),
                         facts.model.toUtf8(), YesNo(removable),
                         card ? YesNo(*card) : QByteArray("no access")});
        }
    }
    return kExitDone;
}

}  // namespace

Command DevicesCommand() {
    // The values follow the order of Command's members. The two empty ones are `required` and
    // `operands`, so the usage line has only the option in brackets after the name.
    return Command{
        QStringLiteral("devices"),
        QStringLiteral("list the drives, and which of them hold a card"),
        {},
        {},
        QStringLiteral("Lists the block devices, one line per drive: path, size in bytes, model,\n"
                       "whether it is removable (a card reader), and whether it holds a card\n"
                       "(yes, no, or \"no access\" for a drive the user may not read; in the JSON\n"
                       "true, false or null)."),
        {opt::kJson},
        SourceUse::None,
        RunDevices,
    };
}

}  // namespace gpscard::cli
