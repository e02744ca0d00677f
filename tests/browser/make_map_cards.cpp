// Writes the cards the map page's browser tests open. Usage:
//   gpscard_make_map_cards FOLDER    crafted.img, empty.img, one_spot.img, two_days.img
//   gpscard_make_map_cards --spot N OUTPUT    N pictures at one spot
//
// crafted.img holds a track of five points 0.01 degrees apart along the
// meridian 11 E (4 x 1,111.95 m on the sphere of radius 6,371,008.8 m) with
// heights 500, 503, 510, 505, 530 (35 m of ascent at a 5 m threshold), then
// pictures without a fix, with positions that are no number or out of range,
// one that can't be decoded, and one whose time goes backwards, far away:
// a track that joined it would be thousands of kilometres long.
#include <QDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "fixtures/card_image_builder.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_codec.h"

namespace {

using gpscard::fixtures::CardImageBuilder;
using gpscard::fixtures::FixtureEntry;

QByteArray Picture(int width, int height, uint8_t shade) {
    gpscard::Bitmap bitmap = gpscard::MakeBitmap(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            bitmap.Row(y)[x] = static_cast<uint8_t>(shade + (x / 3 + y) % 64);
    return gpscard::EncodeJpegRgb(bitmap, false);
}

// A picture entry (folder BILDER) gets a 640 x 480 picture unless
// `content` is given.
FixtureEntry Entry(const QByteArray& folder, const QByteArray& file, uint8_t hour, uint8_t minute,
                   float north, float east, float altitude,
                   const std::optional<QByteArray>& content = std::nullopt) {
    const FixtureEntry e = gpscard::fixtures::NamedEntry(folder, file)
                               .Date(21, 6, 26)
                               .Time(hour, minute)
                               .Position(north, east, altitude);
    if (folder != "BILDER") return e;
    return e.Content(content ? *content : Picture(640, 480, uint8_t(minute * 3)));
}

CardImageBuilder Crafted() {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    CardImageBuilder card;
    card.Label("<b>Karte</b>");
    card.Add(Entry("TRACK", "T1", 10, 0, 47.00f, 11.0f, 500));
    card.Add(Entry("BILDER", "<script>alert(1)", 10, 1, 47.01f, 11.0f, 503));
    card.Add(Entry("BILDER", "&\"'<>\xe4\xd6\xdc", 10, 2, 47.02f, 11.0f, 510));
    card.Add(Entry("TRACK", "T4", 10, 3, 47.03f, 11.0f, 505));
    card.Add(Entry("BILDER", "IMG_LAST", 10, 4, 47.04f, 11.0f, 530));
    card.Add(Entry("BILDER", "NOFIX", 10, 5, 0, 0, 0));
    card.Add(Entry("BILDER", "NANPOS", 10, 6, nan, 11.0f, 500));
    FixtureEntry far = Entry("BILDER", "FAR", 10, 7, 95.0f, 11.0f, 500);
    far.content = QByteArray("not a picture at all");
    card.Add(far);
    card.Add(Entry("BILDER", "BACK", 9, 0, 10.0f, 10.0f, nan));
    return card;
}

// Three pictures in Munich (UTC+2 in June): the second taken at 23:30 UTC
// on the 21st, which is 01:30 on the 22nd there, the third on the 22nd.
CardImageBuilder TwoDays() {
    CardImageBuilder card;
    card.Label("TWO DAYS");
    card.Add(Entry("BILDER", "SUNDAY", 8, 0, 48.137f, 11.575f, 520));
    card.Add(Entry("BILDER", "NIGHT", 23, 30, 48.147f, 11.585f, 522).Date(21, 6, 26));
    card.Add(Entry("BILDER", "MONDAY", 7, 0, 48.157f, 11.595f, 530).Date(22, 6, 26));
    return card;
}

CardImageBuilder OneSpot(int pictures) {
    const QByteArray small = Picture(16, 12, 40);
    CardImageBuilder card;
    card.Label("SPOT");
    for (int i = 0; i < pictures; ++i) {
        FixtureEntry e = Entry("BILDER", "S" + QByteArray::number(i), uint8_t(8 + i / 3600),
                               uint8_t(i / 60 % 60), 48.137f, 11.575f, 520, small);
        e.second = uint8_t(i % 60);
        card.Add(e);
    }
    return card;
}

bool Write(const CardImageBuilder& card, const QString& path) {
    if (card.WriteTo(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--spot")
        return Write(OneSpot(std::atoi(argv[2])), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER | --spot N OUTPUT\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    CardImageBuilder empty;
    empty.Label("EMPTY");
    empty.Add(Entry("TRACK", "T1", 10, 0, 47.0f, 11.0f, 500));
    const bool ok = Write(Crafted(), dir.filePath("crafted.img")) &&
                    Write(empty, dir.filePath("empty.img")) &&
                    Write(OneSpot(5000), dir.filePath("one_spot.img")) &&
                    Write(TwoDays(), dir.filePath("two_days.img"));
    return ok ? 0 : 1;
}
