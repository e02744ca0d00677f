/*
 * Tests how a name pattern turns into a picture's path, and which patterns are refused. One test
 * feeds ExpandNamePattern a table of patterns and entries, then repeats two cases with a fixed
 * zone; the other gives CheckNamePattern good and bad patterns and compares the message. The two
 * meet on folders: a slash in the pattern makes one, a slash from the card's file name does not.
 */
#include "cli/picture_naming.h"

#include <gtest/gtest.h>

#include "fixtures/card_image_builder.h"
#include "geo/name_pattern.h"

namespace gpscard::cli {
namespace {

// North and east left out mean 0/0, which the naming takes for no fix, and a date of {} is three
// zero bytes. The casts cut each number to a byte, so 255 is the largest a row can hold unchanged.
TocEntry Entry(const QByteArray& file, std::array<int, 3> date, int h, int m, int s,
               float north = 0, float east = 0) {
    return fixtures::StoredEntry(
        fixtures::NamedEntry("BILDER", file)
            .Date(static_cast<uint8_t>(date[0]), static_cast<uint8_t>(date[1]),
                  static_cast<uint8_t>(date[2]))
            .Time(static_cast<uint8_t>(h), static_cast<uint8_t>(m), static_cast<uint8_t>(s))
            .Position(north, east));
}

// A slash, backslash or control byte in the card's name becomes '_': a/b\c\x01 gives a_b_c_. A
// part that would come out empty, "." or ".." gets '_' in front, so ".." gives "_.." and stays a
// plain name.
TEST(PictureNamingTest, PatternsExpand) {
    // Two-digit years turn at 80: 79 gives 2079, 80 gives 1980. The slash in a zone's name becomes
    // '-', so that Asia/Kathmandu adds no folder. Etc/GMT+3 has its sign the POSIX way round: it
    // lies three hours behind universal time, so 12:00 becomes 09:00.
    const struct {
        const char* pattern;
        TocEntry entry;
        int64_t n;
        const char* name;
    } cases[] = {
        {"{file}_{date}_{time}.jpg", Entry("PIC00001", {21, 6, 26}, 9, 5, 3), 1,
         "PIC00001_2026-06-21_090503.jpg"},
        {"{file}_{date}_{time}.jpg", Entry("IMG", {1, 12, 99}, 23, 59, 0), 2,
         "IMG_1999-12-01_235900.jpg"},
        {"{date}", Entry("X", {31, 1, 79}, 0, 0, 0), 3, "2079-01-31"},
        {"{date}", Entry("X", {1, 1, 80}, 0, 0, 0), 3, "1980-01-01"},
        {"card-{n}.jpg", Entry("X", {}, 0, 0, 0), 1234, "card-1234.jpg"},
        {"{file}.jpg", Entry("a/b\\c\x01", {}, 0, 0, 0), 1, "a_b_c_.jpg"},
        {"{file}.jpg", Entry("\xe4\xf6\xfc", {}, 0, 0, 0), 1, "\xc3\xa4\xc3\xb6\xc3\xbc.jpg"},
        {"{file}", Entry("..", {}, 0, 0, 0), 1, "_.."},
        {"{file}", Entry("", {}, 0, 0, 0), 1, "_"},
        {"{time}{time}", Entry("", {}, 1, 2, 3), 1, "010203010203"},
        // Folders of the pattern's own; a card's name makes none, nor an
        // empty, "." or ".." part.
        {"{date}/{file}.jpg", Entry("a/b", {5, 1, 0}, 0, 0, 0), 1, "2000-01-05/a_b.jpg"},
        {"x/{file}/y.jpg", Entry("..", {}, 0, 0, 0), 1, "x/_../y.jpg"},
        {"x/{file}/y.jpg", Entry(".", {}, 0, 0, 0), 1, "x/_./y.jpg"},
        {"x/{file}", Entry("", {}, 0, 0, 0), 1, "x/_"},
        // Bytes of three digits stand whole, the others with two at least.
        {"{date}_{time}", Entry("X", {255, 200, 99}, 255, 0, 7), 1, "1999-200-255_2550007"},
        {"a{date}b{n}c", Entry("X", {5, 1, 0}, 0, 0, 0), 7, "a2000-01-05b7c"},
        // Kathmandu, +05:45: the evening in universal time is the next local day.
        {"{localdate}_{localtime}_{zone}", Entry("", {31, 12, 24}, 18, 30, 0, 27.7172f, 85.324f), 1,
         "2025-01-01_001500_Asia-Kathmandu"},
        {"{date}_{time}", Entry("", {31, 12, 24}, 18, 30, 0, 27.7172f, 85.324f), 1,
         "2024-12-31_183000"},
        // New York in summer, -04:00: the previous local day.
        {"{localdate}_{localtime}_{zone}", Entry("", {1, 7, 24}, 1, 0, 0, 40.7128f, -74.006f), 1,
         "2024-06-30_210000_America-New_York"},
        // At sea in the Atlantic.
        {"{localtime}_{zone}", Entry("", {1, 7, 24}, 12, 0, 0, 30.0f, -40.0f), 1,
         "090000_Etc-GMT+3"},
        // No fix (0/0): universal time, and the name says so.
        {"{localdate}_{localtime}_{zone}", Entry("", {1, 7, 24}, 12, 0, 0), 1,
         "2024-07-01_120000_UTC"},
        // An impossible date: what the card holds, in universal time.
        {"{localdate}_{localtime}_{zone}", Entry("", {31, 2, 24}, 12, 0, 0, 52.52f, 13.40f), 1,
         "2024-02-31_120000_UTC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // With nullopt for the zone, the local time and {zone} follow the entry's own position.
        EXPECT_EQ(ExpandNamePattern(QString::fromUtf8(c.pattern), c.entry, c.n, std::nullopt),
                  QString::fromUtf8(c.name));
    }
    // --tz puts every picture into one zone.
    EXPECT_EQ(ExpandNamePattern(QStringLiteral("{localtime}_{zone}"),
                                Entry("", {1, 7, 24}, 12, 0, 0, 30.0f, -40.0f), 1,
                                QTimeZone("Asia/Tokyo")),
              QStringLiteral("210000_Asia-Tokyo"));
    // Even for a picture without a fix: the zone needs no place.
    EXPECT_EQ(ExpandNamePattern(QStringLiteral("{localtime}_{zone}"),
                                Entry("", {1, 7, 24}, 12, 0, 0), 1, QTimeZone("Asia/Tokyo")),
              QStringLiteral("210000_Asia-Tokyo"));
}

// The check sees the pattern alone, with no entry: a ".." written there is refused, while one from
// a card's name is left to the expansion. A trailing slash counts as an empty last part, like "//"
// in the middle.
TEST(PictureNamingTest, PatternChecks) {
    const struct {
        const char* pattern;
        const char* problem;  // empty: usable
    } cases[] = {
        {"{file}_{date}_{time}.jpg", ""},
        {"fixed.jpg", ""},
        {"{n}", ""},
        {"{localdate}_{localtime}_{zone}.jpg", ""},
        {"{tick}.jpg", "unknown placeholder '{tick}' in the name pattern"},
        {"{file.jpg", "unmatched brace in the name pattern"},
        {"file}.jpg", "unmatched brace in the name pattern"},
        {"{date}/{file}.jpg", ""},
        {"{localdate}/{zone}/{file}_{localtime}.jpg", ""},
        {"/{file}.jpg", "the name pattern must not start with '/': use -C DIR for the folder"},
        {"{date}//{file}.jpg", "the name pattern holds an empty folder name"},
        {"{date}/", "the name pattern holds an empty folder name"},
        {"../{file}.jpg", "the name pattern may hold no '..' folder"},
        {"{date}/./{file}.jpg", "the name pattern may hold no '.' folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::optional<QString> problem = CheckNamePattern(QString::fromUtf8(c.pattern));
        // A usable pattern gives nullopt; value_or turns that into a null string, which QString
        // holds equal to the empty one in the table.
        EXPECT_EQ(problem.value_or(QString()), QString::fromUtf8(c.problem));
    }
}

}  // namespace
}  // namespace gpscard::cli
