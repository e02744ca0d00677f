/*
 * Turns raw card sectors into MasterToc and TocEntry values and computes where an entry's record
 * lies. LocateEntry gives the sector and slot for an entry number; once the caller has read that
 * sector, DecodeTocEntry takes the record out of it by slot. The functions keep no state and check
 * no buffer length, so callers must pass a whole sector.
 */
#include "card/card_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/ansi.h"
#include "platform/core/line_store.h"
#include "platform/core/number_text.h"
#include "platform/core/raw_device.h"

namespace gpscard {
namespace {

// Offsets within the Master-TOC sector.
constexpr int kVolumeLabelOffset = 0;
constexpr int kVolumeSizeOffset = 16;
constexpr int kUsedBytesOffset = 20;
constexpr int kEntryCountOffset = 24;
constexpr int kFolderCountOffset = 28;
constexpr int kTocBeginOffset = 32;
constexpr int kTocEndOffset = 36;

// Offsets within a TOC entry record.
constexpr int kFolderOffset = 0;
constexpr int kFileOffset = 16;
constexpr int kDateOffset = 32;
constexpr int kHourOffset = 35;
constexpr int kMinuteOffset = 36;
constexpr int kSecondOffset = 37;
constexpr int kNorthOffset = 38;
constexpr int kEastOffset = 42;
constexpr int kAltitudeOffset = 46;
constexpr int kStartSectorOffset = 50;
constexpr int kEndSectorOffset = 54;
constexpr int kEndSegmentOffset = 58;

constexpr int kTextWidth = 16;

// Names drop every zero byte, wherever it stands.
QByteArray NameWithoutZeros(const uint8_t* bytes) {
    // Has no closing zero; the size passed below marks its end. The bytes A, 0, B come out as
    // "AB".
    char name[kTextWidth];
    qsizetype size = 0;
    for (int i = 0; i < kTextWidth; ++i)
        if (bytes[i] != 0) name[size++] = static_cast<char>(bytes[i]);
    return QByteArray(name, size);
}

}  // namespace

int32_t ReadInt32LE(const uint8_t* bytes) {
    // Each byte is widened to unsigned before the shift, since a high byte of 128 or more would
    // otherwise be shifted into the sign bit of an int. FF FF FF FF gives -1.
    const uint32_t raw = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                         uint32_t{bytes[3]} << 24;
    return static_cast<int32_t>(raw);
}

double ReadFloat32LE(const uint8_t* bytes) {
    // Takes over the bit pattern, not the number: 00 00 80 3F is 0x3F800000 and gives 1.0.
    const uint32_t raw = static_cast<uint32_t>(ReadInt32LE(bytes));
    return static_cast<double>(std::bit_cast<float>(raw));
}

MasterToc DecodeMasterToc(const uint8_t* sector) {
    MasterToc toc;
    toc.VolumeLabel =
        QByteArray(reinterpret_cast<const char*>(sector + kVolumeLabelOffset), kTextWidth);
    toc.VolumeSize = ReadInt32LE(sector + kVolumeSizeOffset);
    toc.UsedBytes = ReadInt32LE(sector + kUsedBytesOffset);
    toc.EntryCount = ReadInt32LE(sector + kEntryCountOffset);
    toc.FolderCount = ReadInt32LE(sector + kFolderCountOffset);
    toc.TocBegin = ReadInt32LE(sector + kTocBeginOffset);
    toc.TocEnd = ReadInt32LE(sector + kTocEndOffset);
    return toc;
}

size_t LastSectorBytes(int32_t lastByteIndex) {
    // The addition runs in 64 bits, so the largest index can't overflow before the clamp. Index 99
    // gives 100 bytes, -5 gives 0.
    return static_cast<size_t>(std::clamp<int64_t>(int64_t{lastByteIndex} + 1, 0, kSectorSize));
}

int StoredYear(int twoDigitYear) {
    // 79 gives 2079 and 80 gives 1980. The value comes from a raw byte and isn't limited to 99.
    return twoDigitYear < 80 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

bool IsInitFolder(const QByteArray& folderName) { return folderName == "INIT"; }

QString VolumeLabelText(const QByteArray& volumeLabel) {
    const qsizetype zero = volumeLabel.indexOf('\0');
    return FromAnsi(zero < 0 ? volumeLabel : volumeLabel.left(zero)).trimmed();
}

// Slot 2 starts at 63 and slot 8 at 447, so the last record ends at 447 + 62 = 509, inside the
// sector. Numbers below 1 give 0 as well; those above 8 are not caught.
int SlotOffset(int slot) { return slot <= 1 ? 0 : 64 * (slot - 1) - 1; }

TocEntry DecodeTocEntry(const uint8_t* sector, int slot) {
    const uint8_t* p = sector + SlotOffset(slot);
    TocEntry entry;
    entry.FolderName = NameWithoutZeros(p + kFolderOffset);
    entry.FileName = NameWithoutZeros(p + kFileOffset);
    for (int i = 0; i < 3; ++i) entry.DateBytes[static_cast<size_t>(i)] = p[kDateOffset + i];
    entry.Hour = p[kHourOffset];
    entry.Minute = p[kMinuteOffset];
    entry.Second = p[kSecondOffset];
    entry.North = ReadFloat32LE(p + kNorthOffset);
    entry.East = ReadFloat32LE(p + kEastOffset);
    entry.Altitude = ReadFloat32LE(p + kAltitudeOffset);
    entry.StartSector = ReadInt32LE(p + kStartSectorOffset);
    entry.EndSector = ReadInt32LE(p + kEndSectorOffset);
    entry.EndSegmentBytes = ReadInt32LE(p + kEndSegmentOffset);
    return entry;
}

EntryLocation LocateEntry(int32_t n) {
    EntryLocation location;
    if (n < 0) return location;
    // Floating point on purpose: entry 0 then lands in slot 8 of the sector
    // before the TOC. n / 8.0 is exact for every 32-bit n, and q stays below
    // 2^28, so nothing here can overflow.
    const double eighths = n / 8.0;
    // Entry 9 gives 1.125, so q is 1 and the rest makes slot 1 of sector 4. Entry 8 gives exactly
    // 1 with no rest, so slot 0 of sector 4 is turned into slot 8 of sector 3 below.
    const double q = std::trunc(eighths);
    location.sector = static_cast<int32_t>(q) + kFirstTocSector;
    location.slot = static_cast<int>(std::lround((eighths - q) * kEntriesPerSector));
    if (location.slot == 0) {
        location.slot = kEntriesPerSector;
        location.sector -= 1;
    }
    location.valid = true;
    return location;
}

}  // namespace gpscard
