/*
 * Pins down, character for character, the file names and display texts made for pictures, and the
 * byte count behind a transfer. Most tests run a table of inputs and expected results through one
 * free function and name the failing row. RunPictureNames is the exception: it remembers the names
 * it has handed out, so its tests depend on the order of the calls. Numbers are cut toward zero,
 * not rounded, and positions must read the same under either decimal separator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pictures/picture_extent.h"
#include "pictures/picture_names.h"
#include "pictures/picture_texts.h"
#include "platform/core/platform_error.h"
#include "support/decimal_separator_guard.h"

namespace gpscard {
namespace {

struct NameCase {
    QByteArray cardName;
    int hour, minute, second;
    QString nameText;
    uint32_t tick;
    QString expected;
};

// The parts are joined by "_", but the tick follows the text directly, and no number is padded. An
// empty card name or text leaves its "_" standing, as in "_23_59_59_Inhalt0.jpg". The tick is
// unsigned: 4294967295 must not turn into -1.
TEST(PictureFileName, BuildsNameFromEntryTextAndTick) {
    const NameCase cases[] = {
        {"IMG", 9, 5, 30, "Inhalt", 815, "IMG_9_5_30_Inhalt815.jpg"},
        {"IMG", 9, 5, 30, "", 815, "IMG_9_5_30_815.jpg"},
        {"P", 0, 0, 0, "x", 4294967295u, "P_0_0_0_x4294967295.jpg"},
        {"", 23, 59, 59, "Inhalt", 0, "_23_59_59_Inhalt0.jpg"},
        // Path separators and control characters from the card become "_".
        {"../x", 9, 5, 30, "Inhalt", 815, ".._x_9_5_30_Inhalt815.jpg"},
        {"a\\b/c", 1, 2, 3, "", 4, "a_b_c_1_2_3_4.jpg"},
        {QByteArray("t\x01\x1f\x7f\tz"), 1, 2, 3, "", 4, "t____z_1_2_3_4.jpg"},
        // Everything else stays: blanks, dots, CP1252 letters.
        {QByteArray("Bild \xe4.1"), 1, 2, 3, "", 4, QString::fromUtf8("Bild ä.1_1_2_3_4.jpg")},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(PictureFileName(c.cardName, c.hour, c.minute, c.second, c.nameText, c.tick),
                  c.expected)
            << c.cardName.toStdString();
    }
}

TEST(RunPictureNames, ANameWrittenBeforeInTheRunGetsANumber) {
    RunPictureNames names;
    // The rows share one object and build on each other: the third gets "_3" only because two
    // claims of that name came before it. Reordering or removing rows changes what is expected.
    const struct {
        const char* name;
        const char* claimed;
    } claims[] = {
        {"IMG_9_5_30_Inhalt815.jpg", "IMG_9_5_30_Inhalt815.jpg"},
        {"IMG_9_5_30_Inhalt815.jpg", "IMG_9_5_30_Inhalt815_2.jpg"},
        {"IMG_9_5_30_Inhalt815.jpg", "IMG_9_5_30_Inhalt815_3.jpg"},
        {"P_1_2_3_4.jpg", "P_1_2_3_4.jpg"},
        // A name that is itself one handed out before is numbered in turn.
        {"IMG_9_5_30_Inhalt815_2.jpg", "IMG_9_5_30_Inhalt815_2_2.jpg"},
        // The number goes before the last dot only.
        {"Bild .1_1_2_3_4.jpg", "Bild .1_1_2_3_4.jpg"},
        {"Bild .1_1_2_3_4.jpg", "Bild .1_1_2_3_4_2.jpg"},
        {"x.tar.gz", "x.tar.gz"},
        {"x.tar.gz", "x.tar_2.gz"},
        // No extension, or only a leading dot: the number goes at the end.
        {"noext", "noext"},
        {"noext", "noext_2"},
        {".hidden", ".hidden"},
        {".hidden", ".hidden_2"},
    };
    for (const auto& c : claims) EXPECT_EQ(names.Claim(c.name), c.claimed) << c.name;
}

TEST(RunPictureNames, ManyNamesKeepTheirsAndTheirRepeatsAreNumbered) {
    RunPictureNames names;
    constexpr int kNames = 20'000;  // enough for the table to grow many times
    for (int round = 1; round <= 3; ++round) {
        for (int i = 0; i < kNames; ++i) {
            const QString name = QStringLiteral("P%1.jpg").arg(i);
            // Round 1 hands the names out as they are; in round 2 P7.jpg becomes P7_2.jpg, in
            // round 3 P7_3.jpg. A count lost while the table grows would break a later round.
            const QString expected =
                round == 1 ? name : QStringLiteral("P%1_%2.jpg").arg(i).arg(round);
            ASSERT_EQ(names.Claim(name), expected) << round << ' ' << i;
        }
    }
}

TEST(SafeFileNamePart, ChangesOnlySeparatorsAndControlCharacters) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QByteArray safe = SafeFileNamePart(all);
    // Replacement is byte for byte; the loop below indexes up to 255 and needs this length.
    ASSERT_EQ(safe.size(), 256);
    for (int b = 0; b < 256; ++b) {
        // The five byte values that CP1252 leaves without a character are replaced as well.
        const bool unassigned = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        const bool replaced = b < 32 || b == 127 || b == '/' || b == '\\' || unassigned;
        // Plain char may be signed: without the cast, 0xE4 would compare as -28 instead of 228.
        EXPECT_EQ(static_cast<unsigned char>(safe[b]), replaced ? '_' : b) << b;
    }
}

struct TimeCase {
    int hour, minute, second;
    const char* expected;
};

TEST(PictureTimeText, PadsHourAndMinuteButNeverTheSecond) {
    const TimeCase cases[] = {
        {8, 30, 45, "08:30:45"},  {14, 5, 7, "14:05:7"},   {0, 0, 0, "00:00:0"},
        {10, 10, 10, "10:10:10"}, {9, 10, 59, "09:10:59"}, {23, 9, 5, "23:09:5"},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(PictureTimeText(c.hour, c.minute, c.second), QString::fromLatin1(c.expected));
}

struct PositionCase {
    double north, east, altitude;
    QString expected;
};

// South and west show as a minus sign; the letters stay N and E. Coordinates carry up to 15
// significant digits: 48.1f widened to double is 48.09999847412109..., shown as 48.0999984741211.
// Altitudes lose their fraction, so -12.9 gives -12.
TEST(PicturePositionText, ShowsPointsAndWholeMetres) {
    const PositionCase cases[] = {
        {48.137154, 11.576124, 519.8, QString::fromUtf8("48.137154°N,   11.576124°E,   519m")},
        {-33.5, 0, -12.9, QString::fromUtf8("-33.5°N,   0°E,   -12m")},
        {double{48.1f}, 1e-5, 0.99, QString::fromUtf8("48.0999984741211°N,   1E-5°E,   0m")},
    };
    // The expected texts are the same in both passes, so a decimal comma in the settings must not
    // reach the coordinates.
    for (const char separator : {'.', ','}) {
        DecimalSeparatorGuard guard(separator);
        for (const PositionCase& c : cases)
            EXPECT_EQ(PicturePositionText(c.north, c.east, c.altitude), c.expected) << separator;
    }
}

TEST(PicturePositionText, AltitudeThatCannotBeCutRaisesTheFloatingPointError) {
    // -1e19 is finite but below the smallest signed 64-bit integer, about -9.22e18, so it has no
    // whole-number result either.
    for (const double altitude : {std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(), -1e19}) {
        try {
            PicturePositionText(1, 2, altitude);
            ADD_FAILURE() << "no error for " << altitude;
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8("Ungültige Gleitkommaoperation"));
        }
    }
}

TEST(TransferRateText, CutsBothRatesTowardZero) {
    EXPECT_EQ(TransferRateText(12.99, 0.5),
              "Transferrate (effektiv): 12 kByte/s   Transferrate (Karte): 0 kByte/s");
    // -3.7 tells cutting from rounding down, which would give -4.
    EXPECT_EQ(TransferRateText(-3.7, 71.43),
              "Transferrate (effektiv): -3 kByte/s   Transferrate (Karte): 71 kByte/s");
}

// The result is (second - first) * 512 + third: (12 - 10) * 512 + 100 = 1124. 4194304 * 512 is
// 2^31, one past the largest int32_t, and wraps to the minimum. In the last row the product still
// fits and only adding 512 wraps. Signed overflow is undefined in C++, so the sum can't simply be
// done in int32_t.
TEST(EffectiveByteCount, CountsInWrappingThirtyTwoBits) {
    EXPECT_EQ(EffectiveByteCount(10, 12, 100), 1124);
    EXPECT_EQ(EffectiveByteCount(7, 7, 1), 1);
    EXPECT_EQ(EffectiveByteCount(5, 3, 0), -1024);
    EXPECT_EQ(EffectiveByteCount(0, 4194304, 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(EffectiveByteCount(0, 4194303, 512), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace gpscard
