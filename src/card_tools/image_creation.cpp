/*
 * Makes the texts of an image creation run: fixed status and end messages, the image path, and the
 * line showing the current sector with the card rate. UpdateCardRate keeps the rate in a variable
 * of the caller's, whose value can then go to SectorStatusText::Format, which writes the line into
 * its own buffer.
 */
#include "card_tools/image_creation.h"

#include <QLatin1String>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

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

// A read of 64 sectors counts as 32768 bytes over the whole elapsed time, the same rate as 512
// bytes over a 64th of it. With 0 sectors `rate` stays untouched.
void UpdateCardRate(uint32_t elapsedMs, int sectorsRead, double& rate) {
    if (sectorsRead > 0) TransferRate(double{kSectorSize} * sectorsRead, elapsedMs, rate);
}

namespace {

constexpr std::string_view kSectorPiece = "Sektor: ";
constexpr std::string_view kOfPiece = " von ";
constexpr std::string_view kRatePiece = ".   Transferrate (Karte): ";
constexpr std::string_view kUnitPiece = " kByte/s";
// Two numbers of up to 20 characters and a rate of up to kNumberTextCapacity.
constexpr size_t kLongestStatusText = kSectorPiece.size() + kOfPiece.size() + kRatePiece.size() +
                                      kUnitPiece.size() + 2 * 20 + kNumberTextCapacity;

}  // namespace

QLatin1StringView SectorStatusText::Format(int64_t sector, int64_t lastSector, double rate) {
    // The buffer holds the longest text, so the pieces go in unchecked.
    static_assert(kLongestStatusText <= sizeof bytes_);
    // `at` marks the end of the text so far and moves on with each piece. No terminator is
    // written, as the returned view carries the length.
    char* at = bytes_;
    char* const end = bytes_ + sizeof bytes_;
    const auto put = [&at](std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    };
    put(kSectorPiece);
    at = std::to_chars(at, end, sector).ptr;
    put(kOfPiece);
    at = std::to_chars(at, end, lastSector).ptr;
    put(kRatePiece);
    // 812.9 shows as 812. The bound below also keeps the cast inside the range of int64_t, beyond
    // which it would be undefined; a NaN fails the comparison and goes to WriteFloat.
    const double whole = std::trunc(rate);
    // A whole number below 10^15 is plain digits in the general format too.
    if (std::fabs(whole) < 1e15)
        at = std::to_chars(at, end, static_cast<int64_t>(whole)).ptr;
    else
        at = WriteFloat(at, whole);
    put(kUnitPiece);
    // The view points into bytes_, so it must not outlive this object.
    return QLatin1StringView(bytes_, at - bytes_);
}

}  // namespace gpscard
