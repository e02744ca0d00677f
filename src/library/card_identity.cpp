/*
 * Reduces entry records to SHA-256 digests by which cards and pictures are recognised. RecordHash
 * packs an entry's fields into one byte string, and Fingerprint hashes the first few such digests.
 * The catalog compares stored digests with fresh ones, so changing the field order or encoding
 * would make known pictures look new.
 */
#include "library/card_identity.h"

#include <QtEndian>
#include <bit>
#include <cstring>

#include "geo/name_pattern.h"
#include "library/sha256.h"

namespace gpscard {
namespace {

void AddInt(QByteArray& bytes, int64_t value) {
    char le[8];
    qToLittleEndian(value, le);
    bytes.append(le, sizeof le);
}

// The field's bytes with its length first, so that no two records encode
// alike.
void AddText(QByteArray& bytes, const QByteArray& text) {
    // Without the length, "AB" and "C" would give the same bytes as "A" and "BC".
    AddInt(bytes, text.size());
    bytes += text;
}

}  // namespace

QByteArray RecordHash(const TocEntry& entry) {
    QByteArray bytes;
    bytes.reserve(128);
    AddText(bytes, entry.FolderName);
    AddText(bytes, entry.FileName);
    for (const int value : entry.DateBytes) AddInt(bytes, value);
    for (const int value : {entry.Hour, entry.Minute, entry.Second}) AddInt(bytes, value);
    // The bit pattern is hashed, not a rounded number, so even 0.0 and -0.0 differ.
    for (const double value : {entry.North, entry.East, entry.Altitude})
        AddInt(bytes, std::bit_cast<int64_t>(value));
    for (const int32_t value : {entry.StartSector, entry.EndSector, entry.EndSegmentBytes})
        AddInt(bytes, value);
    return Sha256Hex(bytes);
}

QByteArray Fingerprint(const std::vector<QByteArray>& firstRecordHashes) {
    Sha256 hash;
    for (size_t i = 0; i < firstRecordHashes.size() && i < size_t(kFingerprintRecords); ++i)
        hash.Add(firstRecordHashes[i]);
    return hash.HexDigest();
}

QString TakenUtcText(const TocEntry& entry) {
    // Cut by position as six digits: "134502" becomes 13:45:02.
    const QString time = TimeText(entry.Hour, entry.Minute, entry.Second);
    return DateText(entry.DateBytes) + u'T' + time.left(2) + u':' + time.mid(2, 2) + u':' +
           time.mid(4) + u'Z';
}

}  // namespace gpscard
