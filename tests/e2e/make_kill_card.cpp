// Writes a card image of many real pictures, large enough that a command
// over it is still at work when the end-to-end test kills the program.
// Usage: gpscard_make_kill_card OUTPUT PICTURES
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "fixtures/card_image_builder.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_codec.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT PICTURES\n", argv[0]);
        return 2;
    }
    const int pictures = std::atoi(argv[2]);
    // Noise keeps the JPEG near its bitmap's size: about 280 KB each.
    gpscard::Bitmap noise = gpscard::MakeBitmap(400, 300, 24);
    uint32_t state = 12345;
    for (int y = 0; y < noise.height; ++y) {
        uint8_t* row = noise.Row(y);
        for (int x = 0; x < noise.width * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = static_cast<uint8_t>(state >> 24);
        }
    }
    const QByteArray jpeg = gpscard::EncodeJpegRgb(noise, false);

    gpscard::fixtures::CardImageBuilder card;
    card.Label("KILL");
    for (int i = 0; i < pictures; ++i) {
        card.Add(gpscard::fixtures::NamedEntry("BILDER", "IMG" + QByteArray::number(i))
                     .Time(10, static_cast<uint8_t>(i / 60 % 60), static_cast<uint8_t>(i % 60))
                     .Content(jpeg));
    }
    if (!card.WriteTo(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
