/*
 * Looks for signs that a card holds more than its table hands out and, when there are any, names
 * the recover command to run. It stays silent without a usable Master-TOC, as there is then no
 * entry count to compare with.
 */
#include "cli/recover_hint.h"

#include "card/card_records.h"

namespace gpscard::cli {

bool SayRecoverHint(const Messages& messages, SectorSource& source, const RescueMap* map,
                    const QString& recoverArgs) {
    const CardRecords records = FindCardRecords(source, map, Counted::Dropped);
    if (!records.masterToc) return false;
    // This text goes in as the last argument of both messages, so a "%1" inside recoverArgs isn't
    // taken for a place to fill.
    const QString run = QStringLiteral("'gpscard-cli recover -C DIR %1'").arg(recoverArgs);
    if (!records.uncounted.empty())
        messages.Say(QStringLiteral("%1 record(s) lie past the entry count of %2 (entries %3 to "
                                    "%4); %5 gets back the pictures they still name")
                         .arg(records.uncounted.size())
                         .arg(records.toc.EntryCount)
                         .arg(records.uncounted.front().n)
                         .arg(records.uncounted.back().n)
                         .arg(run));
    // One lost record gives "1 entry's record is lost", two give "2 entries' records are lost".
    if (!records.lost.empty())
        messages.Say(QStringLiteral("%1 entr%2 lost (record unreadable or zeros, from entry %3 "
                                    "on); %4 looks for their pictures by their bytes")
                         .arg(records.lost.size())
                         .arg(records.lost.size() == 1 ? QStringLiteral("y's record is")
                                                       : QStringLiteral("ies' records are"))
                         .arg(records.lost.front())
                         .arg(run));
    return !records.uncounted.empty() || !records.lost.empty();
}

}  // namespace gpscard::cli
