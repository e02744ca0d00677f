#pragma once

#include <QLatin1StringView>
#include <QString>
#include <cstdint>

namespace gpscard {

// Status texts of "Image erstellen", in the order a run shows them.
extern const QString kImagePreparingText;
extern const QString kImageAskingNameText;
extern const QString kImageStartingText;
extern const QString kImageSucceededText;
// Texts that end a run early.
extern const QString kImageNoDataText;
extern const QString kImageNoNameText;
extern const QString kImageWriteFailedText;

// The end text of a run in which `count` sectors could not be read and were
// written as zeros.
QString ImageUnreadableSectorsText(int64_t count);

// The image path for a name chosen in the dialog: ".img" is always appended,
// also to a name that already ends in it.
QString ImageFilePath(const QString& chosenName);

// The card rate after one sector read took `elapsedMs`, in kByte/s: 512
// bytes over the time of that sector's read. When the read fetched a block
// or a run of `sectorsRead` sectors, its time is shared among them; a sector
// handed out of a block read earlier (0) took no time of the card, and a
// read too quick to measure keeps the previous rate too.
void UpdateCardRate(uint32_t elapsedMs, int sectorsRead, double& rate);

// Builds the per-sector status text as Latin-1 bytes in a buffer of its own,
// valid until the next call; the status line widens them into its own text
// in place (ReplaceLatin1), so a run over many sectors allocates nothing.
class SectorStatusText {
public:
    // "Sektor: n von last.   Transferrate (Karte): r kByte/s", the rate cut
    // toward zero to a whole number.
    QLatin1StringView Format(int64_t sector, int64_t lastSector, double rate);

private:
    // Enough for the longest text (checked where it is made).
    char bytes_[128];
};

}  // namespace gpscard
