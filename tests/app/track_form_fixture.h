#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"

namespace gpscard::testing {

// An entry that carries a position; the hour is the one stored on the card,
// which the form shows one hour later (MEZ conversion is on at start).
inline fixtures::FixtureEntry PositionEntry(const QByteArray& folder, int storedHour, int minute,
                                            float north, float east, float altitude) {
    return fixtures::NamedEntry(folder, "IMG.JPG")
        .Date(24, 5, 17)
        .Time(static_cast<uint8_t>(storedHour), static_cast<uint8_t>(minute), 7)
        .Position(north, east, altitude);
}

inline QByteArray CardWith(const std::vector<fixtures::FixtureEntry>& entries) {
    fixtures::CardImageBuilder builder;
    builder.Label("GPSCARD");
    for (const fixtures::FixtureEntry& e : entries) builder.Add(e);
    return builder.Build();
}

// The small card of the golden files: points north and south of the equator,
// an INIT entry with a valid position, an East of 0.0 and a negative one, a
// lower-case "init" (which is not excluded), and the times 14:30, 7:30, 14:03
// and 9:05 as shown.
inline std::vector<fixtures::FixtureEntry> SmallTrackEntries() {
    return {
        PositionEntry("BILDER", 13, 30, 48.1f, 11.25f, 512.7f),   // entry 1: point 0
        PositionEntry("INIT", 10, 0, 48.5f, 11.5f, 400.0f),       // entry 2: excluded
        PositionEntry("BILDER", 10, 1, 48.2f, 0.0f, 10.0f),       // entry 3: East 0.0
        PositionEntry("BILDER", 10, 2, 47.0f, -0.5f, 10.0f),      // entry 4: west
        PositionEntry("BILDER", 6, 30, -33.875f, 18.5f, -3.7f),   // entry 5: point 1
        PositionEntry("BILDER", 13, 3, 48.5f, 11.576124f, 0.4f),  // entry 6: point 2
        PositionEntry("init", 8, 5, 47.75f, 11.0f, 100.2f),       // entry 7: point 3
    };
}

inline QByteArray TestData(const QString& name) {
    QFile file(QStringLiteral(GPSCARD_TESTDATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The GPX text of a track without points.
inline const QByteArray kSevenLineGpx =
    "<gpx>\r\n<trk>\r\n<name>Morvanto</name>\r\n<trkseg>\r\n</trkseg>\r\n</trk>\r\n</gpx>\r\n";

class TrackFormTest : public FormTest {
protected:
    // Puts the card into the reader (the selected drive); a later call swaps
    // the card, which the export sees as it reads the Master-TOC afresh.
    void InsertCard(const QByteArray& image) {
        if (drives.items.empty())
            AddDrive("karte", image);
        else
            WriteFile("karte", image);
    }
    void Export() { UserClick(Form().Button7); }
    // The bytes of the one exported file with this extension; empty and a
    // test failure when there is not exactly one.
    QByteArray ExportedFile(const QString& extension) {
        const QStringList names = FilesMatching(QStringLiteral("GPS_*.") + extension);
        EXPECT_EQ(names.size(), 1) << names.join(' ').toStdString();
        return names.size() == 1 ? ReadFile(names.first()) : QByteArray();
    }
};

}  // namespace gpscard::testing
