/*
 * Supplies the wording, file name and card rate used while a card is copied into an image. After a
 * read, UpdateCardRate changes the caller's rate in place, and the caller then hands that rate to
 * SectorStatusText for the progress line. The rate therefore carries over from one read to the
 * next, and the status object keeps its two buffers between calls.
 */
#include "tools/image_creation.h"

#include <QLatin1String>
#include <algorithm>
#include <cmath>

#include "platform/core/number_text.h"
#include "platform/core/raw_device.h"
#include "platform/core/tick_count.h"

namespace gpscard {

const QString kImagePreparingText = QStringLiteral("Imageerstellung wird vorbereitet.");
const QString kImageAskingNameText = QStringLiteral("Dateiname für Image wird abgefragt.");
const QString kImageStartingText = QStringLiteral("Imageerstellung wird gestartet.");
const QString kImageSucceededText = QStringLiteral("Imageerstellung wurde erfolgreich beendet.");
const QString kImageNoDataText =
    QStringLiteral("Imageerstellung abgebrochen - Das Quellmedium enthält keine Daten.");
const QString kImageNoNameText =
    QStringLiteral("Imageerstellung abgebrochen - Es wurde kein Dateiname gewählt.");
const QString kImageWriteFailedText =
    QStringLiteral("Imageerstellung abgebrochen - Die Imagedatei konnte nicht geschrieben werden.");

QString ImageUnreadableSectorsText(int64_t count) {
    return QStringLiteral("Imageerstellung beendet - ") + IntText(count) +
           QStringLiteral(" Sektoren konnten nicht gelesen werden und wurden mit Nullen gefüllt.");
}

QString ImageFilePath(const QString& chosenName) { return chosenName + QStringLiteral(".img"); }

void UpdateCardRate(uint32_t elapsedMs, int sectorsRead, double& rate) {
    // The time covers the whole read, so the bytes must too: 8 sectors count as 8 * 512 = 4096
    // bytes.
    if (sectorsRead > 0) TransferRate(double{kSectorSize} * sectorsRead, elapsedMs, rate);
}

namespace {

// Enough for the longest text: two 20-digit numbers and a 15-digit rate.
constexpr qsizetype kStatusCapacity = 128;

}  // namespace

SectorStatusText::SectorStatusText() {
    for (QString& buffer : buffers_) buffer.reserve(kStatusCapacity);
}

const QString& SectorStatusText::Format(int64_t sector, int64_t lastSector, double rate) {
    QString& text = buffers_[next_];
    // Flips between 0 and 1, so a returned text is overwritten by the second call after it, not by
    // the next one.
    next_ = 1 - next_;
    // Drops the characters but keeps the reserved memory, provided no other QString still shares
    // this buffer.
    text.resize(0);
    text.append(QLatin1String("Sektor: "));
    AppendInt(text, sector);
    text.append(QLatin1String(" von "));
    AppendInt(text, lastSector);
    text.append(QLatin1String(".   Transferrate (Karte): "));
    // A rate of 731.9 shows as 731. NaN, the infinities and values from 10^15 up fail the test
    // below, which keeps the integer cast defined.
    const double whole = std::trunc(rate);
    // A whole number below 10^15 is plain digits in the general format too.
    if (std::fabs(whole) < 1e15)
        AppendInt(text, static_cast<int64_t>(whole));
    else
        text.append(QLatin1String(FloatToStr(whole)));
    text.append(QLatin1String(" kByte/s"));
    return text;
}

}  // namespace gpscard
