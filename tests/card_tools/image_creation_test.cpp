#include "card_tools/image_creation.h"

#include <gtest/gtest.h>

#include <limits>

namespace gpscard {
namespace {

TEST(ImageCreationRules, ImageNameAlwaysGetsTheExtension) {
    EXPECT_EQ(ImageFilePath("karte"), "karte.img");
    EXPECT_EQ(ImageFilePath("karte.img"), "karte.img.img");
    EXPECT_EQ(ImageFilePath("/tmp/a b/Karte.IMG"), "/tmp/a b/Karte.IMG.img");
}

TEST(ImageCreationRules, CardRateIsOneSectorOverItsShareOfTheReadTime) {
    const struct {
        uint32_t elapsedMs;
        int sectorsRead;
        double rate;
    } cases[] = {
        {1, 1, 500.0},
        {2, 1, 250.0},
        {4, 1, 125.0},
        {1000, 1, 0.5},
        {3, 1, 0.5 / 0.003},
        {8, 2048, 128000.0},
        {2, 4, 1000.0},
        // Too quick to measure, or no read of the card at all: the previous
        // rate stands.
        {0, 1, 7.0},
        {0, 2048, 7.0},
        {5, 0, 7.0},
    };
    for (const auto& c : cases) {
        double rate = 7.0;
        UpdateCardRate(c.elapsedMs, c.sectorsRead, rate);
        EXPECT_DOUBLE_EQ(rate, c.rate) << c.elapsedMs << " ms, " << c.sectorsRead << " sectors";
    }
}

TEST(ImageCreationRules, SectorTextShowsTheWholeRate) {
    const struct {
        int64_t sector, last;
        double rate;
        const char* text;
    } cases[] = {
        {1, 41, 0.0, "Sektor: 1 von 41.   Transferrate (Karte): 0 kByte/s"},
        {41, 41, 166.66, "Sektor: 41 von 41.   Transferrate (Karte): 166 kByte/s"},
        {7, 9, 499.999, "Sektor: 7 von 9.   Transferrate (Karte): 499 kByte/s"},
        {2147483647, 2147483647, 0.5,
         "Sektor: 2147483647 von 2147483647.   Transferrate (Karte): 0 kByte/s"},
        {3, 4, 1.5e15, "Sektor: 3 von 4.   Transferrate (Karte): 1.5E15 kByte/s"},
    };
    SectorStatusText status;
    for (const auto& c : cases)
        EXPECT_EQ(QString(status.Format(c.sector, c.last, c.rate)), QString::fromLatin1(c.text));
}

TEST(ImageCreationRules, UnreadableSectorsTextCountsThem) {
    EXPECT_EQ(ImageUnreadableSectorsText(1),
              "Imageerstellung beendet - 1 Sektoren konnten nicht gelesen werden und wurden mit "
              "Nullen gefüllt.");
    EXPECT_EQ(ImageUnreadableSectorsText(2147483648),
              "Imageerstellung beendet - 2147483648 Sektoren konnten nicht gelesen werden und "
              "wurden mit Nullen gefüllt.");
}

}  // namespace
}  // namespace gpscard
