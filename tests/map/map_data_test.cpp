/*
 * Builds pictures in memory, turns them into the map's script with MapDataScript, and checks the
 * values a page would get from it. Data strips the assignment around the JSON and parses the rest,
 * so escaping is judged on the raw script and content on the parsed object. The first test of the
 * script mixes one sound picture with three that each lack something; the last one repeats the
 * sound picture with place lookup turned off.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "geo/geo_tools.h"
#include "map/map_data.h"

namespace gpscard::testing {
namespace {

TEST(MapDataTest, ScriptSafeJsonKeepsMarkupAndLineSeparatorsOut) {
    const struct {
        QByteArray json, safe;
    } cases[] = {
        {R"("</script>")", R"("\u003c/script\u003e")"},
        {R"("<!--")", R"("\u003c!--")"},
        {R"("a&b")", R"("a\u0026b")"},
        {"\"\xe2\x80\xa8\xe2\x80\xa9\"", R"("\u2028\u2029")"},
        {"\"\xe2\x80\xa7\xc3\xa4\"", "\"\xe2\x80\xa7\xc3\xa4\""},
        {R"({"n":1})", R"({"n":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptSafeJson(c.json), c.safe) << c.json.constData();
}

// The number n is also the minute the picture was taken, 10:0n UTC on 21 June 2026, so it must
// stay below 60 and a higher number means a later picture.
MapPicture Picture(int32_t n, const QByteArray& name, float north, float east, float height) {
    MapPicture p;
    p.number = n;
    p.entry = Entry(north, east, height, {21, 6, 26}, 10, n, 0);
    p.entry.FileName = name;
    p.file = QString::fromLatin1(name) + QStringLiteral(".jpg");
    // Picture 3 is the one without a thumbnail, which the noThumb count below relies on.
    p.thumb = n != 3;
    return p;
}

// The object data.js sets, read back as JSON.
QJsonObject Data(const QByteArray& script) {
    // These 18 and 2 bytes must frame the JSON exactly: from a script of 100 bytes, the 80
    // starting at offset 18 are parsed.
    const QByteArray head = "var GPSCARD_MAP = ", tail = ";\n";
    EXPECT_TRUE(script.startsWith(head));
    EXPECT_TRUE(script.endsWith(tail));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        script.mid(head.size(), script.size() - head.size() - tail.size()), &error);
    // An ASSERT can't be used in a function that returns a value. After a parse error the object
    // is empty, and the caller's checks fail in turn.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// Picture 1 is complete, 2 has zeros for a position, 3 has no valid latitude and 4 no valid
// height. An index into the list is the picture's number less one.
TEST(MapDataTest, EveryPictureIsListedAndOnlyUsablePositionsPlaced) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<MapPicture> pictures{
        Picture(1, "<script>&<!--", 47.5, 11.25, 600), Picture(2, "NOFIX", 0, 0, 0),
        Picture(3, "NAN", nan, 11, 600), Picture(4, "HIGH", 47.5, 11.25, nan)};
    // The entries go in beside the pictures, in the same order.
    std::vector<TocEntry> entries;
    for (const MapPicture& p : pictures) entries.push_back(p.entry);
    const QByteArray script = MapDataScript(
        pictures, entries,
        MapDataOptions{
            "</script>\xe4",
            {TileSource{QStringLiteral("https://a.example/{z}/{x}/{y}.png"), false,
                        QStringLiteral("a.example"), QStringLiteral("</script><b>A</b>")}}});
    // Title, picture name and attribution all carry markup, so one unescaped text anywhere in the
    // script fails here. The parsed values below must still hold it unchanged.
    EXPECT_FALSE(script.contains("</")) << script.constData();
    EXPECT_FALSE(script.contains("<!--"));
    const QJsonObject data = Data(script);
    // The title came in as the single Latin-1 byte E4 and must leave as the UTF-8 pair C3 A4.
    EXPECT_EQ(data["title"].toString(), QString::fromUtf8("</script>\xc3\xa4"));
    const QJsonArray tiles = data["tiles"].toArray();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0]["url"].toString(), QStringLiteral("https://a.example/{z}/{x}/{y}.png"));
    EXPECT_EQ(tiles[0]["name"].toString(), QStringLiteral("a.example"));
    EXPECT_EQ(tiles[0]["attribution"].toString(), QStringLiteral("</script><b>A</b>"));
    EXPECT_FALSE(tiles[0]["openStreetMap"].toBool());
    const auto list = data["pictures"].toArray();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0]["name"].toString(), QStringLiteral("<script>&<!--"));
    // The name is kept as it is for display, while the path is percent-encoded to work as a link.
    EXPECT_EQ(list[0]["file"].toString(), QStringLiteral("pictures/%3Cscript%3E%26%3C%21--.jpg"));
    EXPECT_EQ(list[0]["time"].toString(), QStringLiteral("2026-06-21T10:01:00Z"));
    // Taken near Mittenwald in Bavaria; no zone for a picture without a place.
    EXPECT_EQ(list[0]["local_time"].toString(), QStringLiteral("2026-06-21T12:01:00+02:00"));
    EXPECT_EQ(list[0]["zone"].toString(), QStringLiteral("Europe/Berlin"));
    // isNull() is false for a missing key, so these checks also require that the key is there.
    for (int i : {1, 2})
        EXPECT_TRUE(list[i]["local_time"].isNull() && list[i]["zone"].isNull()) << i;
    // 47.5, 11.25 and 600 are exact in binary, so they come through float, text and double
    // unchanged.
    EXPECT_EQ(list[0]["lat"].toDouble(), 47.5);
    EXPECT_EQ(list[0]["ele"].toDouble(), 600);
    for (int i : {1, 2}) EXPECT_TRUE(list[i]["lat"].isNull()) << i;
    EXPECT_TRUE(list[2]["thumb"].isNull());
    // A missing height costs picture 4 only its height; it keeps its place on the map.
    EXPECT_TRUE(list[3]["ele"].isNull());
    const QJsonObject left = data["leftOut"].toObject();
    // Picture 2 counts under noFix, 3 under both badPosition and noThumb, 4 under noHeight.
    EXPECT_EQ(left["noFix"].toInt(), 1);
    EXPECT_EQ(left["badPosition"].toInt(), 1);
    EXPECT_EQ(left["noHeight"].toInt(), 1);
    EXPECT_EQ(left["noThumb"].toInt(), 1);
    const auto track = data["track"].toArray();
    ASSERT_EQ(track.size(), 1);
    // One stretch with two points, pictures 1 and 4; the two without a position add none.
    EXPECT_EQ(track[0].toArray().size(), 2);
    EXPECT_EQ(data["stats"]["first"].toString(), QStringLiteral("2026-06-21T10:01:00Z"));
    EXPECT_EQ(data["stats"]["last"].toString(), QStringLiteral("2026-06-21T10:04:00Z"));
    // Where they were taken, in the data's names and in German; the trip's
    // places once each.
    // 47.5° N, 11.25° E: Krün lies 2.4 km away, Mittenwald 6.7 km.
    EXPECT_EQ(list[0]["city"].toString(), QStringLiteral("Krün"));
    EXPECT_EQ(list[0]["region"].toString(), QStringLiteral("Bavaria"));
    EXPECT_EQ(list[0]["region_de"].toString(), QStringLiteral("Bayern"));
    EXPECT_EQ(list[0]["country"].toString(), QStringLiteral("Germany"));
    EXPECT_EQ(list[0]["country_de"].toString(), QStringLiteral("Deutschland"));
    EXPECT_EQ(list[0]["country_code"].toString(), QStringLiteral("DE"));
    for (const char* key : {"city", "region", "country", "country_code", "region_de", "country_de"})
        for (int i : {1, 2}) EXPECT_TRUE(list[i][key].isNull()) << key << " " << i;
    // Pictures 1 and 4 share one position, so two finds of Krün must give one name.
    EXPECT_EQ(data["stats"]["cities"].toArray(), QJsonArray({QStringLiteral("Krün")}));
    EXPECT_EQ(data["stats"]["countries"].toArray(), QJsonArray({QStringLiteral("Germany")}));
    EXPECT_EQ(data["stats"]["countries_de"].toArray(), QJsonArray({QStringLiteral("Deutschland")}));
}

// The same position yields Krün in the test above, so the nulls here come from the setting and not
// from the place.
TEST(MapDataTest, WithoutPlacesTheKeysAreNull) {
    const std::vector<MapPicture> pictures{Picture(1, "A", 47.5, 11.25, 600)};
    std::vector<TocEntry> entries{pictures[0].entry};
    PlaceSettings none;
    none.enabled = false;
    const QJsonObject data = Data(MapDataScript(pictures, entries, MapDataOptions{"", {}, none}));
    const QJsonObject p = data["pictures"].toArray()[0].toObject();
    EXPECT_TRUE(p["city"].isNull() && p["country"].isNull() && p["country_de"].isNull());
    EXPECT_TRUE(data["stats"]["cities"].toArray().isEmpty());
    EXPECT_TRUE(data["stats"]["countries"].toArray().isEmpty());
}

}  // namespace
}  // namespace gpscard::testing
