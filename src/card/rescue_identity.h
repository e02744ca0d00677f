#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "card/rescue_map.h"

namespace gpscard {

class SectorSource;

// Which card a rescue map was made from, so that a rescue never goes on
// from one card onto another: cards of one model have one size, and only
// their contents tell them apart. It is kept in a comment line of the map,
// which ddrescue and ddrescuelog pass by:
//
//   # Source identity: master-toc-sha256=<64 hex digits|unknown> serial=<text|none>
//
// The serial is the card's own (an SD or MMC card's, read through an SD/MMC
// host), percent-encoded; a card reader's serial would tell the reader, not
// the card.
struct RescueIdentity {
    QByteArray masterTocSha256;  // hex digits of sector 2's SHA-256; empty: unknown
    QString serial;              // empty: none known
};

// The hex SHA-256 of a 512-byte sector.
QByteArray SectorSha256(const uint8_t* sector);

// The comment line for `identity`, without its "# ".
QString IdentityLine(const RescueIdentity& identity);

// What a map's text records: nothing when it records no identity.
struct RecordedIdentity {
    bool damaged = false;  // a line that names an identity but can't be read
    std::optional<RescueIdentity> identity;
};
RecordedIdentity IdentityOfMap(const QByteArray& mapText);

// What tells `recorded` and `now` apart ("the Master-TOC", "the serial"),
// empty when nothing does; what one of them does not know tells nothing.
QString IdentityDifference(const RescueIdentity& recorded, const RescueIdentity& now);

// A sector the map calls finished whose bytes in the image differ from the
// source's, among those checked: the Master-TOC, the TOC's sectors 3 to
// `lastTocSector` (at most kCheckedTocSectors of them) and kCheckedSamples
// sectors spread over the rest of what is finished. A sector that either
// side can't read is passed by. Nothing when all checked sectors agree.
inline constexpr int kCheckedTocSectors = 64;
inline constexpr int kCheckedSamples = 32;
std::optional<int64_t> FirstDifferingSector(SectorSource& source, SectorSource& image,
                                            const RescueMap& map, int64_t lastTocSector);

}  // namespace gpscard
