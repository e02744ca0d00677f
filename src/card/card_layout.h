#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/number_text.h"

namespace gpscard {

class LineStore;

// The logger's card has no file system: sector 2 holds the Master-TOC, and
// from sector 3 on every sector holds eight TOC entries. Sectors are numbered
// from 1 here; sector numbers stored in entries count from 0.
//
// Master-TOC, sector 2 (Int32 little-endian, held signed):
//   offset width field
//        0    16 VolumeLabel   16 CP1252 bytes, zero bytes kept
//       16     4 VolumeSize    bytes
//       20     4 UsedBytes     bytes
//       24     4 EntryCount    number of TOC entries
//       28     4 FolderCount
//       32     4 TocBegin      reported only
//       36     4 TocEnd        reported only
//
// TOC entry n (n >= 1): sector 3 + (n - 1) div 8, slot (n - 1) mod 8 + 1.
// Slot 1 starts at byte 0, slot k >= 2 at byte 64 * (k - 1) - 1. A record is
// 62 bytes from its slot's first byte:
//   offset width field
//        0    16 FolderName      CP1252, zero bytes dropped wherever they stand
//       16    16 FileName        CP1252, zero bytes dropped
//       32     3 DateBytes       shown in stored order
//       35     1 Hour            universal time
//       36     1 Minute
//       37     1 Second
//       38     4 North           Float32 little-endian, degrees
//       42     4 East            Float32, degrees
//       46     4 Altitude        Float32, metres
//       50     4 StartSector     Int32, counted from 0
//       54     4 EndSector       Int32, counted from 0
//       58     4 EndSegmentBytes Int32; the file's last sector holds
//                                EndSegmentBytes - 1 of its bytes
//
// A file copied off the card takes bytes 0 .. last byte index of its last
// sector; LastSectorBytes clamps that count to the sector.

constexpr int kMasterTocSector = 2;
constexpr int kFirstTocSector = 3;
constexpr int kEntriesPerSector = 8;
constexpr int kEntryRecordSize = 62;

struct MasterToc {
    QByteArray VolumeLabel;  // always 16 bytes once decoded; empty at start
    int32_t VolumeSize = 0;
    int32_t UsedBytes = 0;
    int32_t EntryCount = 0;
    int32_t FolderCount = 0;
    int32_t TocBegin = 0;
    int32_t TocEnd = 0;
};

struct TocEntry {
    QByteArray FolderName;
    QByteArray FileName;
    std::array<int, 3> DateBytes{};
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    double North = 0.0;
    double East = 0.0;
    double Altitude = 0.0;
    int32_t StartSector = 0;
    int32_t EndSector = 0;
    int32_t EndSegmentBytes = 0;
};

// The calendar year of a stored two-digit year: below 80 is 20yy, else 19yy.
int StoredYear(int twoDigitYear);
// Whether a folder is the one of the entry the logger writes when it is
// switched on: exactly "INIT". Such an entry is no point of the track.
bool IsInitFolder(const QByteArray& folderName);
// The card's name as it is shown and written: the label's bytes up to the
// first zero byte, CP1252 decoded, the spaces around it dropped.
QString VolumeLabelText(const QByteArray& volumeLabel);

int32_t ReadInt32LE(const uint8_t* bytes);
double ReadFloat32LE(const uint8_t* bytes);  // widened exactly to double

MasterToc DecodeMasterToc(const uint8_t* sector);

// First byte of slot k (1..8) within its sector.
int SlotOffset(int slot);
TocEntry DecodeTocEntry(const uint8_t* sector, int slot);

struct EntryLocation {
    bool valid = false;  // false for numbers below 0, which name no slot
    int32_t sector = 0;
    int slot = 0;
};

// How many bytes of a file's last sector go into the file for the last byte
// index given: none for a negative index, the whole sector and no more for
// an index above 511.
size_t LastSectorBytes(int32_t lastByteIndex);

// Where entry n lies. Entry 0 is slot 8 of sector 2; entry numbers are not
// compared with EntryCount.
EntryLocation LocateEntry(int32_t n);

}  // namespace gpscard
