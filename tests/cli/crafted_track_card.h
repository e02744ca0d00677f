// A card with every case a track document has to get right: a start
// entry, pictures with and without a fix, a NaN height and latitude, a
// latitude off the globe, a note at 180 degrees east with an impossible
// date, two pictures of one name and second, and a clock that goes
// backwards twice (once to the day before).
#pragma once

#include <QByteArray>
#include <cmath>
#include <limits>

#include "fixtures/card_image_builder.h"

namespace gpscard::testing {

inline fixtures::FixtureEntry At(const QByteArray& folder, const QByteArray& file, float north,
                                 float east, float altitude, uint8_t minute, uint8_t second = 0) {
    return fixtures::NamedEntry(folder, file)
        .Date(21, 6, 26)
        .Time(9, minute, second)
        .Position(north, east, altitude)
        .Content(QByteArray(700 + minute, static_cast<char>(minute)));
}

inline QByteArray CraftedCard() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fixtures::FixtureEntry badDate = At("TEXT", "NOTIZ", 47.75f, 180.0f, 100.0f, 30);
    badDate.date = {1, 13, 26};
    fixtures::FixtureEntry midnight = At("BILDER", "SPAET", 51.5f, -0.125f, 20.0f, 0);
    midnight.hour = 23;
    midnight.date = {20, 6, 26};
    return fixtures::CardImageBuilder()
        .Label("CRAFT&<\"")
        .Add(At("INIT", "INIT0001", 48.1f, 11.25f, 512.0f, 0))
        .Add(At("BILDER", "IMG&1,\"a\"", 48.137154f, 11.576124f, 519.5f, 5))
        .Add(At("BILDER", "NOFIX", 0.0f, 0.0f, 0.0f, 6))
        .Add(At("BILDER", "SUED", -33.875f, -18.5f, -3.0f, 2))  // back in time
        .Add(At("BILDER", "NOHEIGHT", -33.9f, -18.25f, nan, 3))
        .Add(At("BILDER", "NANLAT", nan, 18.25f, 10.0f, 4))
        .Add(badDate)
        .Add(At("BILDER", "TWICE", 10.0f, 20.0f, 30.0f, 7, 1))
        .Add(At("BILDER", "TWICE", 10.5f, 20.5f, 31.0f, 7, 1))
        .Add(midnight)  // back to the day before
        .Add(At("BILDER", "OFFGLOBE", 95.0f, 10.0f, 1.0f, 8))
        .Build();
}

}  // namespace gpscard::testing
