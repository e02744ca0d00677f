/*
 * Builds the demo card from the entries of DemoWalk and returns it as a builder, as bytes or as a
 * file. DemoCardBuilder does the work; the other two functions build on it.
 */
#include "samples/demo_card.h"

#include <QSaveFile>

#include "samples/demo_scene.h"

namespace gpscard::demo {

fixtures::CardImageBuilder DemoCardBuilder() {
    fixtures::CardImageBuilder builder;
    builder.Label(kVolumeLabel);
    for (const WalkEntry& e : DemoWalk()) {
        fixtures::FixtureEntry entry;
        entry.folder = e.init ? "INIT" : "BILDER";
        entry.file = e.fileName;
        entry.date = kDateBytes;
        // Splits the seconds since midnight: 45,296 gives 12:34:56.
        entry.hour = static_cast<uint8_t>(e.secondsOfDay / 3600);
        entry.minute = static_cast<uint8_t>(e.secondsOfDay / 60 % 60);
        entry.second = static_cast<uint8_t>(e.secondsOfDay % 60);
        entry.north = static_cast<float>(e.north);
        entry.east = static_cast<float>(e.east);
        entry.altitude = static_cast<float>(e.altitude);
        // A logger start records no file; its sector fields stay zero.
        if (!e.init) entry.content = EncodeDemoPicture(DrawDemoScene(e), e.kind);
        builder.Add(std::move(entry));
    }
    // The volume rounds the used part up to whole granules; VolumeSize and
    // UsedBytes then follow from the layout.
    const fixtures::FixtureEntry last = builder.Entry(builder.EntriesAdded());
    // The end of the last picture in bytes. The last entry must be a picture, as a logger start's
    // zero fields would give -1.
    const int64_t used = int64_t{last.endSector} * fixtures::kSectorSize + last.endSegmentBytes - 1;
    // Rounds up, leaving exact multiples alone: with a granule of 1000, 2001 would become 3000 and
    // 2000 would stay.
    const int64_t volume = (used + kVolumeGranule - 1) / kVolumeGranule * kVolumeGranule;
    builder.MinimumSectors(static_cast<int32_t>(volume / fixtures::kSectorSize));
    return builder;
}

QByteArray BuildDemoCard() { return DemoCardBuilder().Build(); }

bool WriteDemoCard(const QString& path) {
    const QByteArray image = BuildDemoCard();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // QSaveFile replaces the target only on commit, so after a failed or short write an existing
    // file at `path` stays as it was.
    return file.write(image) == image.size() && file.commit();
}

}  // namespace gpscard::demo
