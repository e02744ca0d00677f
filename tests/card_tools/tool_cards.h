#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include "fixtures/card_image_builder.h"
#include "fixtures/numbered_entries.h"

// Cards and expected report lines shared by the tools' tests.
namespace gpscard::testing {

using fixtures::NumberedEntry;
using fixtures::NumberedReport;

inline fixtures::CardImageBuilder ListedCard(int entries) {
    fixtures::CardImageBuilder builder;
    builder.Label("LISTE").FillByte(0xEE);
    for (int n = 1; n <= entries; ++n) builder.Add(NumberedEntry(n));
    return builder;
}

// Bytes that differ from position to position, so a shifted or repeated
// sector shows.
inline QByteArray Pattern(int length, int seed) {
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 512 * 13 + seed) & 0xFF);
    return bytes;
}

// Three entries with content; the last one ends in stored sector 40 with
// EndSegmentBytes 300, so the image of the card is 40 * 512 + 299 bytes.
// The card itself goes on for `sectors` sectors.
inline fixtures::CardImageBuilder ThreeEntryCard(int sectors = 60) {
    fixtures::CardImageBuilder builder;
    builder.Label("KARTE").FillByte(0x5A).MinimumSectors(sectors);
    // Stored sectors 3..12, 13..22 and 23..40.
    const int lengths[] = {10 * 512, 9 * 512 + 100, 17 * 512 + 299};
    for (int i = 0; i < 3; ++i) {
        fixtures::FixtureEntry e = NumberedEntry(i + 1);
        e.content = Pattern(lengths[i], i + 1);
        builder.Add(e);
    }
    return builder;
}

constexpr int kThreeEntryImageSize = 20779;

}  // namespace gpscard::testing
