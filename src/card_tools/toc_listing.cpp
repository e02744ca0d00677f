/*
 * Supplies the status texts of a TOC listing, its file name made from a tick count, and the line
 * that heads an entry's block, appended to the caller's LineStore.
 */
#include "card_tools/toc_listing.h"

#include "platform/core/line_store.h"
#include "platform/core/number_text.h"

namespace gpscard {

const QString kTocListingReadingText = QStringLiteral("TOC Einträge werden gelesen.");
const QString kTocListingSavedText = QStringLiteral("TOC Einträge wurden gespeichert.");

QString TocListingFileName(uint32_t tickCount) {
    return QStringLiteral("TOC_") + UIntText(tickCount) + QStringLiteral(".txt");
}

void AppendTocListingBlockHeader(int64_t entry, LineStore& lines) {
    LineBuilder(lines).Text("TOC-Eintrag: ").Int(entry).End();
}

}  // namespace gpscard
