#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "card/card_layout.h"

namespace gpscard {

// How the library knows a card again: its label and size from the
// Master-TOC, and a fingerprint of its first entry records, which new
// pictures leave as they are and a card emptied and filled anew does not.
constexpr int kFingerprintRecords = 4;

// The SHA-256 (hex) of an entry's record, every field as the card stores
// it: a picture is the same picture only when its record is.
QByteArray RecordHash(const TocEntry& entry);

// The fingerprint of a card from the record hashes of its first entries
// (at most kFingerprintRecords of them).
QByteArray Fingerprint(const std::vector<QByteArray>& firstRecordHashes);

// The entry's date and time as the card stores them (UTC), as
// "YYYY-MM-DDTHH:MM:SSZ".
QString TakenUtcText(const TocEntry& entry);

}  // namespace gpscard
