/*
 * Checks ToAnsi and FromAnsi against the CP1252 code page in both directions, first with chosen
 * characters, then with all 256 byte values, and last with characters the code page lacks.
 */
#include "platform/core/ansi.h"

#include <gtest/gtest.h>

namespace gpscard {
namespace {

TEST(AnsiTest, GermanLettersAndSignsAreSingleBytes) {
    const struct {
        char16_t unicode;
        unsigned char byte;
    } cases[] = {
        {u'ä', 0xE4}, {u'ö', 0xF6}, {u'ü', 0xFC}, {u'Ä', 0xC4}, {u'Ö', 0xD6},
        {u'Ü', 0xDC}, {u'ß', 0xDF}, {u'°', 0xB0}, {u'€', 0x80}, {u'„', 0x84},
        {u'‰', 0x89}, {u'–', 0x96}, {u'Ÿ', 0x9F}, {u'A', 0x41}, {u'\0', 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const QString text(QChar(c.unicode));
        const QByteArray bytes(1, static_cast<char>(c.byte));
        EXPECT_EQ(ToAnsi(text), bytes);
        EXPECT_EQ(FromAnsi(bytes), text);
    }
}

// Includes the bytes without a CP1252 character: they too must decode to one distinct character
// each, or they couldn't come back unchanged.
TEST(AnsiTest, EveryByteSurvivesTheRoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = FromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToAnsi(text), all);
}

TEST(AnsiTest, UnmappableCharactersBecomeQuestionMarks) {
    // The degree sign has a CP1252 byte and stays; the other two each become one question mark.
    EXPECT_EQ(ToAnsi(QStringLiteral("Grad: 5° in Ωhm 中")), QByteArray("Grad: 5\xB0 in ?hm ?"));
    EXPECT_EQ(ToAnsi(QString()), QByteArray());
}

}  // namespace
}  // namespace gpscard
