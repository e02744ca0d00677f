#include "card/source_end.h"

#include <algorithm>

#include "card/card_layout.h"
#include "platform/core/ansi.h"
#include "platform/core/raw_device.h"

namespace gpscard {

std::optional<int64_t> EntryRecordOffset(int64_t n) {
    if (n < 0 || n > INT32_MAX) return std::nullopt;
    const EntryLocation where = LocateEntry(static_cast<int32_t>(n));
    if (!where.valid) return std::nullopt;
    return (int64_t{where.sector} - 1) * kSectorSize + SlotOffset(where.slot);
}

bool EntryPastEnd(int64_t n, int64_t sourceBytes) {
    const std::optional<int64_t> offset = EntryRecordOffset(n);
    return offset && *offset >= sourceBytes;
}

SourceSectors SectorsOnSource(int64_t first, int64_t last, std::optional<int64_t> sourceBytes) {
    SourceSectors split;
    if (last < first) {
        split.held = {first, last};  // nothing asked for, nothing left out
        return split;
    }
    int64_t end = last;
    if (sourceBytes) {
        // Sector n starts at byte (n - 1) * 512; the last one held starts before the end.
        end = std::min(end, (std::max<int64_t>(*sourceBytes, 0) + kSectorSize - 1) / kSectorSize);
    }
    split.held = {std::max<int64_t>(first, 1), end};
    if (first < 1) split.before = SectorSpan{first, std::min<int64_t>(last, 0)};
    if (end < last) split.after = SectorSpan{std::max(end + 1, first), last};
    return split;
}

QString EntriesPastEndText(int64_t firstEntry) {
    return QStringLiteral(
               "Einträge ab %1 liegen hinter dem Ende des Quellmediums und wurden "
               "nicht gelesen.")
        .arg(firstEntry);
}

QByteArray SectorsOutsideLine(int64_t first, int64_t last) {
    const QString text =
        first == last ? QStringLiteral(
                            "Sektor %1 liegt außerhalb des Quellmediums und wurde nicht "
                            "kopiert.")
                            .arg(first)
                      : QStringLiteral(
                            "Sektoren %1 bis %2 liegen außerhalb des Quellmediums und wurden "
                            "nicht kopiert.")
                            .arg(first)
                            .arg(last);
    return ToAnsi(text);
}

QString ImagePastEndText(int64_t firstSector) {
    return QStringLiteral(
               "Imageerstellung beendet - Sektoren ab %1 liegen hinter dem Ende des "
               "Quellmediums und fehlen im Image.")
        .arg(firstSector);
}

}  // namespace gpscard
