/*
 * Pins down the exact text that StoredRealText and JsonString produce, with tables of chosen cases
 * and, for the reals, a sweep over many floats that checks the round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geo/geo_text.h"

namespace gpscard::testing {
namespace {

TEST(GeoTextTest, StoredRealsAsTheShortestPlainDecimalText) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {48.1f, "48.1"},      {-33.875f, "-33.875"},    {11.576124f, "11.576124"},  {0.0f, "0"},
        {-0.0f, "-0"},        {1e-5f, "0.00001"},       {1.5e-7f, "0.00000015"},    {180.0f, "180"},
        {3e9f, "3000000000"}, {47.602482f, "47.60248"}, {11.6914005f, "11.691401"},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredRealText(c.value).toStdString(), c.text) << c.value;

    // Every text reads back as its float, and no shorter one would.
    for (uint32_t bits = 0x3c000000; bits < 0x47000000; bits += 0x00012345) {
        // The sweep steps through bit patterns rather than values, from 0.0078125 to just below
        // 32768, so every power of two between them gets its share of samples.
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const QByteArray text = StoredRealText(f);
        ASSERT_FALSE(text.contains('e') || text.contains('E')) << text.toStdString();
        EXPECT_EQ(text.toFloat(), f) << text.toStdString();
        const qsizetype point = text.indexOf('.');
        // Cutting a digit proves something only if a decimal remains: "48.12" is tried as "48.1",
        // while "48.1" is skipped.
        if (point > 0 && text.size() - point > 2) {
            EXPECT_NE(text.left(text.size() - 1).toFloat(), f) << text.toStdString();
        }
    }
}

// Quotes and backslashes take a backslash, control characters become
// \u00xx; everything else stays as its UTF-8 bytes.
TEST(GeoTextTest, JsonStringLiterals) {
    const struct {
        QString text;
        QByteArray literal;
    } cases[] = {
        {QString(), "\"\""},
        {QStringLiteral("IMG1"), "\"IMG1\""},
        {QStringLiteral("say \"cheese\" a\\b"), "\"say \\\"cheese\\\" a\\\\b\""},
        {QString(QChar(0)) + QChar(1) + u'\t' + u'\n' + QChar(0x1f) + u' ' + QChar(0x7f),
         "\"\\u0000\\u0001\\u0009\\u000a\\u001f \x7f\""},
        {QStringLiteral("Grüße °/"),
         "\"Gr\xc3\xbc\xc3\x9f"
         "e \xc2\xb0/\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.text).toStdString(), c.literal.toStdString());
}

}  // namespace
}  // namespace gpscard::testing
