/*
 * Pins down how a name pattern and a TOC entry become a picture's file name, and which patterns
 * are refused. Both tests walk a table of cases. The first compares the expanded name, the second
 * the text of the complaint.
 */
#include "cli/picture_naming.h"

#include <gtest/gtest.h>

namespace gpscard::cli {
namespace {

// DateBytes runs day, month, two-digit year: {21, 6, 26} expands to 2026-06-21.
TocEntry Entry(const QByteArray& file, std::array<int, 3> date, int h, int m, int s) {
    TocEntry entry;
    entry.FolderName = "BILDER";
    entry.FileName = file;
    entry.DateBytes = date;
    entry.Hour = h;
    entry.Minute = m;
    entry.Second = s;
    return entry;
}

TEST(PictureNamingTest, PatternsExpand) {
    // Year 79 becomes 2079 and 80 becomes 1980. Separators and control bytes in a file name turn
    // into underscores, and bytes such as 0xE4 are read as Latin-1. A name of ".." or an empty one
    // gains an underscore, so that {file} alone yields neither the parent folder nor an empty
    // name.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(ExpandNamePattern(QString::fromUtf8(c.pattern), c.entry, c.n),
                  QString::fromUtf8(c.name));
    }
}

TEST(PictureNamingTest, PatternChecks) {
    const struct {
        const char* pattern;
        const char* problem;  // empty: usable
    } cases[] = {
        {"{file}_{date}_{time}.jpg", ""},
        {"fixed.jpg", ""},
        {"{n}", ""},
        {"{tick}.jpg", "unknown placeholder '{tick}' in the name pattern"},
        {"{file.jpg", "unmatched brace in the name pattern"},
        {"file}.jpg", "unmatched brace in the name pattern"},
        {"{date}/{file}.jpg", "the name pattern may hold no '/': use -C DIR for the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A usable pattern may yield nullopt, which value_or turns into the table's empty string.
        const std::optional<QString> problem = CheckNamePattern(QString::fromUtf8(c.pattern));
        EXPECT_EQ(problem.value_or(QString()), QString::fromUtf8(c.problem));
    }
}

}  // namespace
}  // namespace gpscard::cli
