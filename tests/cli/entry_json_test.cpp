/*
 * Holds the JSON line of a card entry to exact bytes, so that a change in field order, escaping or
 * number form shows up as a failure. A table pairs an entry, its number, status and place names
 * with the line expected. The test runs AppendEntryJson twice per row: into a fresh string,
 * compared at once, and into a string shared by the rows, compared after the last one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cli/entry_fields.h"

namespace gpscard::cli {
namespace {

// The date goes in as the card's bytes: day, month, two-digit year, so {21, 6, 26} is 2026-06-21.
// Nothing is checked or clamped here, which lets a row hold hour 25 or a NaN latitude.
TocEntry Entry(QByteArray folder, QByteArray file, std::array<int, 3> date, int h, int m, int s,
               double north, double east, double altitude, int32_t start, int32_t end,
               int32_t segment) {
    TocEntry entry;
    entry.FolderName = std::move(folder);
    entry.FileName = std::move(file);
    entry.DateBytes = date;
    entry.Hour = h;
    entry.Minute = m;
    entry.Second = s;
    entry.North = north;
    entry.East = east;
    entry.Altitude = altitude;
    entry.StartSector = start;
    entry.EndSector = end;
    entry.EndSegmentBytes = segment;
    return entry;
}

// Every line of `list --json`, byte for byte: the fields in their order,
// names escaped and decoded from CP1252, places given and missing, dates and times of odd bytes,
// reals that are not numbers, and lines written one after the other into
// the same buffer.
TEST(EntryJsonTest, LinesAreWrittenByteForByte) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first row's 09:41:01 becomes 11:41:01+02:00 in Vienna's summer; in the second, with hour
    // 25 and a NaN latitude, there is no local time, though date and time still show the raw
    // numbers. That row's folder bytes c4 80 would be one letter in UTF-8, but CP1252 makes them
    // two. The status is the caller's: the third row says no_position beside a real latitude.
    const struct {
        int32_t n;
        TocEntry entry;
        QString status;
        const char* line;
        PlaceNames place;
    } cases[] = {
        {7,
         Entry("BILDER", "IMG\"1\\\x01", {21, 6, 26}, 9, 41, 1, 47.5, 11.75, 512.5, 100, 101, 300),
         kStatusOk,
         R"({"n":7,"folder":"BILDER","file":"IMG\"1\\\u0001","date_bytes":[21,6,26],)"
         R"("date":"2026-06-21","time":"09:41:01","local_time":"2026-06-21T11:41:01+02:00",)"
         R"("zone":"Europe/Vienna","city":"Wien","region":null,)"
         R"("country":"\u001f\"Österreich","country_code":"AT","latitude":47.5,"longitude":11.75,"altitude":512.5,)"
         R"("start_sector":100,"end_sector":101,"end_segment_bytes":300,"status":"ok"})",
         {QStringLiteral("Wien"),
          {},
          QStringLiteral("\x1f\"Österreich"),
          QStringLiteral("AT"),
          QStringLiteral("AUT")}},
        {1000000,
         Entry("\xc4\x80", "", {5, 123, 99}, 25, 7, 255, nan, 0, -1.25, -1, 0, 0),
         kStatusBadExtent,
         "{\"n\":1000000,\"folder\":\"\xc3\x84\xe2\x82\xac\",\"file\":\"\",\"date_bytes\":[5,123,"
         "99],\"date\":\"1999-123-05\",\"time\":\"25:07:255\",\"local_time\":null,\"zone\":null,"
         "\"city\":null,\"region\":null,\"country\":null,\"country_code\":null,\"latitude\":null,"
         "\"longitude\":0,\"altitude\":-1.25,\"start_sector\":-1,"
         "\"end_sector\":0,\"end_segment_bytes\":0,\"status\":\"bad_extent\"}",
         {}},
        {2,
         Entry("INIT", "A", {1, 1, 80}, 0, 0, 0, -33.875, 151.25,
               std::numeric_limits<double>::infinity(), 5, 5, 2),
         kStatusNoPosition,
         R"({"n":2,"folder":"INIT","file":"A","date_bytes":[1,1,80],"date":"1980-01-01",)"
         R"("time":"00:00:00","local_time":"1980-01-01T11:00:00+11:00","zone":"Australia/Sydney",)"
         R"("city":null,"region":null,"country":null,"country_code":null,)"
         R"("latitude":-33.875,"longitude":151.25,"altitude":null,"start_sector":5,)"
         R"("end_sector":5,"end_segment_bytes":2,"status":"no_position"})",
         {}},
    };
    std::string all, expected;
    for (const auto& c : cases) {
        std::string one;
        AppendEntryJson(one, c.n, c.entry, c.status, c.place);
        EXPECT_EQ(one, c.line);
        // The function must leave what is already in the buffer alone, and it adds no line end:
        // expected is the bare lines joined.
        AppendEntryJson(all, c.n, c.entry, c.status, c.place);
        expected += c.line;
    }
    EXPECT_EQ(all, expected);
}

}  // namespace
}  // namespace gpscard::cli
