#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <cstdint>

#include "card/card_extent.h"
#include "card/card_layout.h"
#include "platform/core/line_store.h"
#include "platform/core/number_text.h"

// The window's German lines about a card, made from the numbers and codes
// the card core gives.
namespace gpscard {

// The floats of an entry in the general format, each formatted once for
// the report and for whatever else shows them.
struct TocEntryTexts {
    NumberText North;
    NumberText East;
    NumberText Altitude;
};
TocEntryTexts FormatTocEntryNumbers(const TocEntry& entry);

// The seven report lines of the Master TOC command, written into `lines`.
void AppendMasterTocReport(const MasterToc& toc, LineStore& lines);
// The ten report lines of the TOC entry command, with the stored hour.
void AppendTocEntryReport(const TocEntry& entry, const TocEntryTexts& texts, LineStore& lines);

// Central European time from universal time: +1, +1 more for summer time,
// wrapped past 23. No change unless `mez` is set.
int ConvertHour(int hour, bool mez, bool summerTime);

// "Einträge ab 9 liegen hinter dem Ende des Quellmediums - Lesen beendet."
QString EntriesPastEndText(int64_t firstEntry);
// "Sektoren 5 bis 9 liegen außerhalb des Quellmediums und wurden nicht kopiert."
// ("Sektor 5 liegt ..." for one sector), CP1252 for the report memo.
QByteArray SectorsOutsideLine(int64_t first, int64_t last);
// "Sektor 7 konnte nicht gelesen werden.", CP1252 for the report memo.
QByteArray UnreadableSectorLine(int64_t n);
// "Imageerstellung beendet - Sektoren ab 41 liegen hinter dem Ende des
// Quellmediums und fehlen im Image."
QString ImagePastEndText(int64_t firstSector);

// "Image ist kürzer als die Karte (N von M Bytes) - es ist wohl unvollständig."
QString ShortImageText(const ShortImage& image);

}  // namespace gpscard
