/*
 * Ties a rescue map to the card it was made from, in two separate ways. IdentityLine and
 * IdentityOfMap write and read back one comment line of the map, and IdentityDifference compares
 * what was recorded with what is known now. FirstDifferingSector goes by contents instead: it
 * picks sectors the map calls finished and reads each from both card and image. Nothing here keeps
 * state or changes the map.
 */
#include "card/rescue_identity.h"

#include <QCryptographicHash>
#include <QList>
#include <algorithm>
#include <array>
#include <vector>

#include "card/card_layout.h"
#include "card/sector_source.h"

namespace gpscard {
namespace {

const QByteArray kPrefix = "# Source identity:";
const QByteArray kTocKey = "master-toc-sha256=";
const QByteArray kSerialKey = "serial=";

// Lower case only, as toHex() writes it; a digest in upper case makes the whole line count as
// damaged.
bool IsHexDigest(const QByteArray& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Sector n read from both sides; false when either can't read it.
bool BothRead(SectorSource& source, SectorSource& image, int64_t n,
              std::array<uint8_t, kSectorSize>& a, std::array<uint8_t, kSectorSize>& b) {
    return image.ReadSector(n, b.data()) && source.ReadSector(n, a.data());
}

// A sector that runs past the map's end is not finished here, as Missing counts the bytes outside,
// so a short last sector is not compared.
bool IsFinished(const RescueMap& map, int64_t n) {
    return map.Missing((n - 1) * kSectorSize, kSectorSize) == 0;
}

// The sectors to compare: the table first, then samples of the rest.
std::vector<int64_t> SectorsToCheck(const RescueMap& map, int64_t lastTocSector) {
    std::vector<int64_t> sectors;
    const int64_t mapSectors = map.Size() / kSectorSize;
    const int64_t lastTable =
        std::min({lastTocSector, int64_t{kMasterTocSector} + kCheckedTocSectors, mapSectors});
    // The max keeps the Master-TOC in the check when lastTocSector lies below it; the test against
    // mapSectors then holds back a sector the map does not have.
    for (int64_t n = kMasterTocSector; n <= std::max<int64_t>(lastTable, kMasterTocSector); ++n)
        if (n <= mapSectors && IsFinished(map, n)) sectors.push_back(n);
    // Whole finished sectors, spread evenly over the finished bytes.
    std::vector<MapBlock> finished = map.Blocks(BlockStatus::Finished, 0, map.Size());
    const int64_t total = map.BytesOf(BlockStatus::Finished);
    if (total < kSectorSize) return sectors;
    for (int k = 0; k < kCheckedSamples; ++k) {
        // A distance in finished bytes, which the walk below turns into a place on the card. With
        // finished blocks of 1024 bytes at 0 and 2048 bytes at 4096, at = 1536 leaves 512 in the
        // second block: byte 4608, sector 10.
        int64_t at = total / kCheckedSamples * k;
        for (const MapBlock& block : finished) {
            if (at >= block.size) {
                at -= block.size;
                continue;
            }
            const int64_t n = (block.pos + at) / kSectorSize + 1;
            // A sample that falls in the table or in a partly finished sector is dropped without a
            // substitute.
            if (n > lastTable && n <= mapSectors && IsFinished(map, n)) sectors.push_back(n);
            break;
        }
    }
    return sectors;
}

}  // namespace

QByteArray SectorSha256(const uint8_t* sector) {
    return QCryptographicHash::hash(
               QByteArrayView(reinterpret_cast<const char*>(sector), kSectorSize),
               QCryptographicHash::Sha256)
        .toHex();
}

QString IdentityLine(const RescueIdentity& identity) {
    const QByteArray toc =
        identity.masterTocSha256.isEmpty() ? QByteArray("unknown") : identity.masterTocSha256;
    // Percent-encoding leaves no space in the serial, so IdentityOfMap can count on exactly two
    // words.
    const QByteArray serial = identity.serial.isEmpty()
                                  ? QByteArray("none")
                                  : identity.serial.toUtf8().toPercentEncoding();
    // mid(2) drops the "# " that RescueMap::Format puts before each heading line.
    return QString::fromLatin1(kPrefix.mid(2) + ' ' + kTocKey + toc + ' ' + kSerialKey + serial);
}

// A damaged line and a missing one both leave identity empty; only the damaged flag tells them
// apart.
RecordedIdentity IdentityOfMap(const QByteArray& mapText) {
    RecordedIdentity recorded;
    for (const QByteArray& line : mapText.split('\n')) {
        if (!line.startsWith(kPrefix)) continue;
        if (recorded.identity) return {true, std::nullopt};  // two lines: which one holds?
        const QList<QByteArray> words = line.mid(kPrefix.size()).simplified().split(' ');
        if (words.size() != 2 || !words[0].startsWith(kTocKey) || !words[1].startsWith(kSerialKey))
            return {true, std::nullopt};
        RescueIdentity identity;
        const QByteArray toc = words[0].mid(kTocKey.size());
        if (toc != "unknown") {
            if (!IsHexDigest(toc)) return {true, std::nullopt};
            identity.masterTocSha256 = toc;
        }
        const QByteArray serial = words[1].mid(kSerialKey.size());
        if (serial.isEmpty()) return {true, std::nullopt};
        if (serial != "none")
            identity.serial = QString::fromUtf8(QByteArray::fromPercentEncoding(serial));
        recorded.identity = identity;
    }
    return recorded;
}

QString IdentityDifference(const RescueIdentity& recorded, const RescueIdentity& now) {
    if (!recorded.serial.isEmpty() && !now.serial.isEmpty() && recorded.serial != now.serial)
        return QStringLiteral("the card's serial");
    if (!recorded.masterTocSha256.isEmpty() && !now.masterTocSha256.isEmpty() &&
        recorded.masterTocSha256 != now.masterTocSha256)
        return QStringLiteral("the Master-TOC");
    return {};
}

std::optional<int64_t> FirstDifferingSector(SectorSource& source, SectorSource& image,
                                            const RescueMap& map, int64_t lastTocSector) {
    std::array<uint8_t, kSectorSize> a{}, b{};
    // The result is also empty when no sector could be compared at all.
    for (const int64_t n : SectorsToCheck(map, lastTocSector))
        if (BothRead(source, image, n, a, b) && a != b) return n;
    return std::nullopt;
}

}  // namespace gpscard
