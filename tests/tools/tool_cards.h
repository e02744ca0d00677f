#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include "fixtures/card_image_builder.h"

// Cards and expected report lines shared by the tools' tests.
namespace gpscard::testing {

// Entry n of a listed card. Every field differs from entry to entry, and the
// reals are exact in single precision, so their texts are short.
inline fixtures::FixtureEntry ListedEntry(int n) {
    fixtures::FixtureEntry e;
    e.folder = n % 2 ? "BILDER" : "INIT";
    e.file = "IMG_" + QByteArray::number(n) + ".JPG";
    e.date = {static_cast<uint8_t>(n), 7, 24};
    e.hour = static_cast<uint8_t>(10 + n);
    e.minute = static_cast<uint8_t>(2 * n);
    e.second = static_cast<uint8_t>(3 * n);
    e.north = 48.0f + n / 4.0f;
    e.east = 11.0f + n / 8.0f;
    e.altitude = 500.0f + n;
    e.startSector = 100 * n;
    e.endSector = 100 * n + 9;
    e.endSegmentBytes = 200 + n;
    return e;
}

// The ten report lines of ListedEntry(n), written out by hand.
inline QByteArrayList ListedReport(int n) {
    const QByteArray k = QByteArray::number(n);
    const QByteArray degree(1, '\xB0');
    return {QByteArray("Ordnername: ") + (n % 2 ? "BILDER" : "INIT"),
            "Dateiname: IMG_" + k + ".JPG",
            "Datum: " + k + "/7/24",
            "Zeit: " + QByteArray::number(10 + n) + ":" + QByteArray::number(2 * n) + ":" +
                QByteArray::number(3 * n),
            "Position Nord " + QByteArray::number(48.0 + n / 4.0) + degree,
            "Position Ost: " + QByteArray::number(11.0 + n / 8.0) + degree,
            "Hoehe: " + QByteArray::number(500 + n) + " m",
            "Dateianfang " + QByteArray::number(100 * n) + " Sektor",
            "Dateiende " + QByteArray::number(100 * n + 9) + " Sektor",
            "Dateiende Segment " + QByteArray::number(200 + n) + " Byte"};
}

inline fixtures::CardImageBuilder ListedCard(int entries) {
    fixtures::CardImageBuilder builder;
    builder.Label("LISTE").FillByte(0xEE);
    for (int n = 1; n <= entries; ++n) builder.Add(ListedEntry(n));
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
        fixtures::FixtureEntry e = ListedEntry(i + 1);
        e.content = Pattern(lengths[i], i + 1);
        builder.Add(e);
    }
    return builder;
}

constexpr int kThreeEntryImageSize = 20779;

}  // namespace gpscard::testing
