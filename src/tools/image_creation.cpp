/*
 * Supplies the wording, the file name and the running card rate for copying a card into an image.
 * For each sector the copy loop passes the read's time and sector count to UpdateCardRate, then
 * hands the updated rate to SectorStatusText::Format for the status line.
 */
#include "tools/image_creation.h"

#include <QLatin1String>
#include <algorithm>
#include <charconv>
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

// A read that took no sectors from the device leaves `rate` as it was. After a read of 8 sectors,
// 4096 bytes are set against the elapsed time.
void UpdateCardRate(uint32_t elapsedMs, int sectorsRead, double& rate) {
    if (sectorsRead > 0) TransferRate(double{kSectorSize} * sectorsRead, elapsedMs, rate);
}

// The view returned points into bytes_: the next call overwrites it, and it must not outlive this
// object.
QLatin1StringView SectorStatusText::Format(int64_t sector, int64_t lastSector, double rate) {
    char* at = bytes_;
    char* const end = bytes_ + sizeof bytes_;
    const auto put = [&at, end](QLatin1StringView piece) {
        // Cuts a piece to the room left. A number that does not fit moves `at` to the end, so
        // later pieces add nothing.
        const qsizetype n = std::min<qsizetype>(piece.size(), end - at);
        at = std::copy_n(piece.begin(), n, at);
    };
    put(QLatin1StringView("Sektor: "));
    at = std::to_chars(at, end, sector).ptr;
    put(QLatin1StringView(" von "));
    at = std::to_chars(at, end, lastSector).ptr;
    put(QLatin1StringView(".   Transferrate (Karte): "));
    // Drops the fraction, so 1234.9 shows as 1234. NaN and infinity fail the comparison below and
    // never reach the integer cast, which is undefined for them.
    const double whole = std::trunc(rate);
    // A whole number below 10^15 is plain digits in the general format too.
    if (std::fabs(whole) < 1e15)
        at = std::to_chars(at, end, static_cast<int64_t>(whole)).ptr;
    else
        put(QLatin1StringView(FloatToStr(whole)));
    put(QLatin1StringView(" kByte/s"));
    return QLatin1StringView(bytes_, at - bytes_);
}

}  // namespace gpscard
