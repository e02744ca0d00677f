// watch: waits for cards through udisks2 and imports each into a library.
#include <QEventLoop>
#include <QTimer>

#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/import_card.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "platform/dbus/desktop_notice.h"
#include "platform/dbus/udisks_watch.h"

namespace gpscard::cli {
namespace {

// How often the wait looks at Ctrl-C and SIGTERM.
constexpr int kWakeMs = 200;

// Handles one drive from opening to the notice. A drive without a card or an import that ends with
// CommandExit returns normally, so the watch carries on.
void ImportDrive(CommandContext& context, const QString& device, const ImportOptions& options) {
    Messages& messages = context.messages;
    // Names the device as the source of the messages below; both returns clear it again, so later
    // messages of the watch don't carry this drive's name.
    messages.SetSource(device);
    QString why;
    const std::unique_ptr<OpenedCard> card = OpenDriveCard(context, device, why);
    if (!card) {
        // A drive without a card is told on stderr only; the desktop notice is kept for cards.
        messages.Say(QStringLiteral("no card: %1").arg(why));
        messages.SetSource({});
        return;
    }
    const QString label = VolumeLabelText(card->toc.VolumeLabel);
    ImportTotals totals;
    int status = kExitFailed;
    try {
        status = ImportOpenedCard(context, *card, options, &totals);
    } catch (const CommandExit& exit) {
        // Said already; the watch goes on with the next card.
        status = exit.status;
    }
    const QString library = options.request.library;
    // Only kExitFailed counts as stopped. Any other status gives the count, so 12 imported
    // pictures with kExitProblems read "12 new pictures in LIBRARY, with problems".
    const QString body =
        status == kExitFailed
            ? QStringLiteral("The import into %1 stopped; see the log.").arg(library)
            : QStringLiteral("%1 new pictures in %2%3")
                  .arg(totals.imported)
                  .arg(library,
                       status == kExitProblems ? QStringLiteral(", with problems") : QString());
    ShowDesktopNotice(QStringLiteral("Card %1").arg(label), body);
    messages.SetSource({});
}

int RunWatch(CommandContext& context) {
    const ImportOptions options = ImportOptionsOf(context);
    UdisksWatch watch;
    // Listening starts before the drives already present are asked for, and a failure ends the
    // command here, before it says that it is watching.
    if (!watch.Start())
        context.messages.FailPlain(
            QStringLiteral("cannot listen to udisks2 on the system bus: no drive can be watched"));
    context.messages.SayPlain(
        QStringLiteral("watching for cards to import into %1").arg(options.request.library));
    // The first round takes the drives present at the start; after each wait the list is replaced
    // by those that arrived since.
    QStringList drives = watch.Present();
    while (!Interrupted()) {
        for (const QString& drive : drives) {
            // Checked before each drive too, so after an interrupt the remaining drives of the
            // list are not begun.
            if (Interrupted()) break;
            ImportDrive(context, drive, options);
        }
        QEventLoop wait;
        // The event loop runs for 200 ms and handles Qt events meanwhile; then arrivals are
        // collected and the interrupt is looked at again. With no import under way, Ctrl-C is thus
        // noticed within about that time.
        QTimer::singleShot(kWakeMs, &wait, &QEventLoop::quit);
        wait.exec();
        drives = watch.TakeArrived();
    }
    // The loop ends only on an interrupt, and Run then puts the interrupt's exit code in place of
    // this status.
    return kExitDone;
}

}  // namespace

// SourceUse::None makes CheckOperands refuse a SOURCE and --auto, since the cards come from the
// drives that udisks2 reports.
Command WatchCommand() {
    return Command{
        QStringLiteral("watch"),
        QStringLiteral("import every card put in, as it comes"),
        QStringLiteral("-C LIBRARY"),
        {},
        QStringLiteral(
            "Waits for drives through the udisks2 service on the system bus: a card\n"
            "reader plugged in, a card put into one. Each drive that holds a logger's card\n"
            "(as devices tells) is imported as 'import' does, with the same options; the\n"
            "drives that hold one when the watch starts as well. One line per card goes to\n"
            "stderr, the paths of the files written to stdout, and a desktop notification\n"
            "is shown when the session has a notification service. Ctrl-C or SIGTERM end\n"
            "the watch between two pictures, the catalog consistent (status 130 or 143)."),
        {opt::kLibrary, opt::kAlso, opt::kName, opt::kGeotag, opt::kSidecar, opt::kTz,
         opt::kRestore},
        SourceUse::None,
        RunWatch,
    };
}

}  // namespace gpscard::cli
