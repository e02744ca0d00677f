// Place names from the position: a card of pictures taken in border towns
// whose countries were stated by hand from the map, tagged by gpscard-cli
// extract --geotag and read back with exiftool; the country also names
// each file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>

#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"
#include "geo/border_points.h"
#include "geo/geo_tools.h"
#include "pictures/picture_cards.h"

namespace gpscard::testing {
namespace {

// exiftool's JSON names a tag without its group, so XMP's and IPTC's City share the key "City",
// while State and Province-State, or CountryCode and Country-PrimaryLocationCode, stay apart and
// can be checked one by one.
const QStringList kPlaceTags = {"-json",
                                "-XMP-photoshop:City",
                                "-XMP-photoshop:State",
                                "-XMP-photoshop:Country",
                                "-XMP-iptcCore:CountryCode",
                                "-IPTC:City",
                                "-IPTC:Province-State",
                                "-IPTC:Country-PrimaryLocationCode",
                                "-IPTC:Country-PrimaryLocationName",
                                "-IPTC:CodedCharacterSet"};

// Hands exiftool the whole folder, so one run reads all pictures in it. The arguments are taken by
// value because the folder is appended to them.
std::map<QString, QJsonObject> TagsByName(const QString& folder, QStringList arguments) {
    arguments << folder;
    const ToolRun tags = RunTool("exiftool", arguments);
    std::map<QString, QJsonObject> byName;
    // SourceFile holds the path as exiftool was given it; the key is the bare file name, which is
    // what the tests know. Output that is no JSON gives an empty map, which the callers' size
    // checks catch.
    for (const QJsonValue& v : QJsonDocument::fromJson(tags.out).array())
        byName[QFileInfo(v["SourceFile"].toString()).fileName()] = v.toObject();
    return byName;
}

// Picture n is named "P" and its number, so PointEntry(3, ...) is P3. The date is the same for
// all, and the hour matters just to the test that orders pictures by time.
fixtures::FixtureEntry PointEntry(int n, float north, float east, int hour = 12) {
    return PictureEntry(QByteArray("P") + QByteArray::number(n), TinyJpeg(), hour, 0, 0)
        .Date(15, 7, 24)
        .Position(north, east);
}

// One picture for each border point, in the order of kBorderPoints. The number in a file name
// leads back to the point, the country code in it is the first thing tested, and the tags and the
// output of list are then held against the same point.
TEST(CliPlaceTableTest, EachBorderTownGetsItsOwnCountry) {
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    fixtures::CardImageBuilder card;
    int n = 0;
    // Numbers start at 1, as {n} does in the file names below. The loops further down count
    // through kBorderPoints in the same order, so this order must not change on one side alone.
    for (const BorderPoint& p : kBorderPoints)
        card.Add(PointEntry(++n, float(p.north), float(p.east)));
    const QString image = dir.filePath("borders.img");
    ASSERT_TRUE(card.WriteTo(image));

    // A point in Poland that comes fifth is written as 5_PL.jpg, one without a country as
    // 5_unknown.jpg.
    const CliRun run =
        RunCli({"extract", "--geotag", "-C", "out", "--name", "{n}_{cc}.jpg", image}, dir.path());
    // Points without a country are among the pictures, so finding no place name is no problem that
    // changes the exit code.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Not const, as the check of list below looks names up with operator[].
    std::map<QString, QJsonObject> byName = TagsByName(dir.filePath("out"), kPlaceTags);
    EXPECT_EQ(byName.size(), std::size(kBorderPoints));

    n = 0;
    for (const BorderPoint& p : kBorderPoints) {
        SCOPED_TRACE(p.what);
        // The expected name already holds the expected country: a picture placed in the
        // neighbouring country has another name and isn't found.
        const QString name =
            QStringLiteral("%1_%2.jpg").arg(++n).arg(p.country ? p.country : "unknown");
        const auto it = byName.find(name);
        // Looked up with find, so that a miss can be told with the name the picture really got:
        // for point 7 the files matching "7_*" are listed. The loop then goes on, and one wrong
        // town doesn't hide the others.
        if (it == byName.end()) {
            ADD_FAILURE() << "written as "
                          << QDir(dir.filePath("out"))
                                 .entryList({QString::number(n) + QStringLiteral("_*")})
                                 .join(u' ')
                                 .toStdString();
            continue;
        }
        const QJsonObject& t = it->second;
        // A null country marks a point that belongs to no country. There the fields must be
        // absent, not empty or "unknown".
        if (!p.country) {
            EXPECT_FALSE(t.contains("Country") || t.contains("City") || t.contains("CountryCode"));
            continue;
        }
        // XMP takes the code with two letters and IPTC with three, as PL and POL for Poland; that
        // is why the IPTC code is checked by its length below and not against p.country.
        EXPECT_EQ(t["CountryCode"].toString(), QString::fromLatin1(p.country));
        EXPECT_FALSE(t["Country"].toString().isEmpty());
        EXPECT_FALSE(t["City"].toString().isEmpty());
        EXPECT_EQ(t["Country-PrimaryLocationCode"].toString().size(), 3);
        EXPECT_EQ(t["Country-PrimaryLocationName"].toString(), t["Country"].toString());
        // IPTC text has no fixed encoding; this mark tells a reader that the names are UTF-8,
        // without which letters such as ö may come out wrong.
        EXPECT_EQ(t["CodedCharacterSet"].toString(), u"UTF8");
    }

    // list --json: the same names, null at sea.
    const CliRun list = RunCli({"list", "--json", image}, dir.path());
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // list writes one JSON object to a line. The trim drops the last newline, which would
    // otherwise give an empty extra line and break the count.
    const QList<QByteArray> lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(kBorderPoints)));
    n = 0;
    for (const BorderPoint& p : kBorderPoints) {
        SCOPED_TRACE(p.what);
        // n is still the index from 0 here and is raised in the next statement: lines[0] belongs
        // to the picture whose name starts with 1.
        const QJsonObject entry = QJsonDocument::fromJson(lines[n]).object();
        // A picture that wasn't found above gives an empty object here, so its names fail the
        // comparison below instead of ending the test.
        const QJsonObject& t =
            byName[QStringLiteral("%1_%2.jpg").arg(++n).arg(p.country ? p.country : "unknown")];
        // The keys must be there at sea as well: a reader can then tell "no place" (null) from a
        // key that isn't written.
        for (const char* key : {"city", "region", "country", "country_code"})
            EXPECT_TRUE(entry.contains(key)) << key;
        if (!p.country) {
            EXPECT_TRUE(entry["city"].isNull() && entry["country"].isNull() &&
                        entry["country_code"].isNull());
            continue;
        }
        EXPECT_EQ(entry["country_code"].toString(), QString::fromLatin1(p.country));
        // The picture's tags are the measure here, so that list and extract can't name the same
        // position differently.
        EXPECT_EQ(entry["city"].toString(), t["City"].toString());
        EXPECT_EQ(entry["country"].toString(), t["Country"].toString());
    }
}

// The names as written, Unicode intact; a picture's own location fields
// stay unless --force; --no-places leaves them out.
TEST(CliPlaceTableTest, WritesTheNamesKeepsAPicturesOwnAndLeavesThemOutOnRequest) {
    // One picture goes through the stages in turn: tagged by extract, its city changed by hand,
    // tagged again without and then with --force. Each stage builds on the file the one before it
    // left in folder "a", so their order matters.
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    fixtures::CardImageBuilder card;
    card.Add(PointEntry(1, 51.1500f, 15.0080f));  // Zgorzelec
    const QString image = dir.filePath("card.img");
    ASSERT_TRUE(card.WriteTo(image));

    CliRun run = RunCli({"extract", "--geotag", "-C", "a", image}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto tags = TagsByName(dir.filePath("a"), kPlaceTags);
    // Exactly one picture, as the code below takes begin() for the picture meant.
    ASSERT_EQ(tags.size(), 1u);
    QJsonObject t = tags.begin()->second;
    EXPECT_EQ(t["City"].toString(), u"Zgorzelec");
    EXPECT_EQ(t["State"].toString(), u"Lower Silesia");
    EXPECT_EQ(t["Province-State"].toString(), u"Lower Silesia");
    EXPECT_EQ(t["Country"].toString(), u"Poland");
    EXPECT_EQ(t["Country-PrimaryLocationCode"].toString(), u"POL");

    // A photo manager's own city, then tag with and without --force.
    const QString picture = dir.filePath("a/") + tags.begin()->first;
    // The city is changed in both XMP and IPTC, which share one key in the JSON read back.
    // -overwrite_original keeps exiftool from leaving a backup copy beside the picture, and the
    // charset option has the ö in the IPTC field handled as UTF-8.
    ASSERT_EQ(RunTool("exiftool", {"-overwrite_original", "-XMP-photoshop:City=Görlitz",
                                   "-IPTC:City=Görlitz", "-charset", "iptc=UTF8", picture})
                  .exitCode,
              0);
    // Without --force the field that is already there stays, although the position says Zgorzelec,
    // and that counts as success: exit code 0.
    run = RunCli({"tag", "--card", image, dir.filePath("a")}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    t = TagsByName(dir.filePath("a"), kPlaceTags).begin()->second;
    EXPECT_EQ(t["City"].toString(), u"Görlitz");
    // The same call with --force puts the name found from the position back in place of the
    // changed one.
    run = RunCli({"tag", "--force", "--card", image, dir.filePath("a")}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    t = TagsByName(dir.filePath("a"), kPlaceTags).begin()->second;
    EXPECT_EQ(t["City"].toString(), u"Zgorzelec");

    // Written to a new folder, so that neither the file in "a" nor its tags can play a part.
    run = RunCli({"extract", "--geotag", "--no-places", "-C", "b", image}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    t = TagsByName(dir.filePath("b"), kPlaceTags).begin()->second;
    EXPECT_FALSE(t.contains("City") || t.contains("Country") || t.contains("CountryCode"));
}

// import names its folders by place and writes the names into the
// pictures as extract does; a name part with "/" stays one folder.
TEST(CliPlaceTableTest, ImportFilesPicturesByPlace) {
    // Two towns on either side of one border and a point at sea. Each is expected at an exact
    // path, and the City tag inside the picture is then held against that path.
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    fixtures::CardImageBuilder card;
    card.Add(PointEntry(1, 47.6634f, 9.1758f));  // Konstanz
    card.Add(PointEntry(2, 47.6480f, 9.1760f));  // Kreuzlingen
    card.Add(PointEntry(3, 54.5f, 4.0f));        // North Sea
    ASSERT_TRUE(card.WriteTo(dir.filePath("card.img")));
    // The slashes of the pattern make the folders: picture 1 becomes DE, then Baden-Wurttemberg,
    // then the file Konstanz_P1.jpg. At sea each of the three place parts becomes "unknown", so
    // the depth of the folders stays the same.
    const CliRun run = RunCli({"import", "--geotag", "-C", "lib", "--name",
                               "{cc}/{region}/{city}_{file}.jpg", "card.img"},
                              dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const struct {
        const char *path, *city;
    } expected[] = {
        {"lib/DE/Baden-Wurttemberg/Konstanz_P1.jpg", "Konstanz"},
        {"lib/CH/Thurgau/Kreuzlingen_P2.jpg", "Kreuzlingen"},
        {"lib/unknown/unknown/unknown_P3.jpg", nullptr},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.path);
        // Must hold before the tags are read: for a file that isn't there the tags come out empty,
        // and the row at sea, which expects no City, would pass.
        ASSERT_TRUE(QFileInfo::exists(dir.filePath(e.path))) << run.out.toStdString();
        const ToolRun tags = RunTool("exiftool", {"-json", "-City", dir.filePath(e.path)});
        const QJsonObject t = QJsonDocument::fromJson(tags.out).array().at(0).toObject();
        // "unknown" serves in paths alone; a picture without a place gets no City tag.
        if (e.city)
            EXPECT_EQ(t["City"].toString(), QString::fromUtf8(e.city));
        else
            EXPECT_FALSE(t.contains("City"));
    }
}

// The documents name the place where they can, and leave it out with
// --no-places or without the place file (told once).
TEST(CliPlaceTableTest, DocumentsNameThePlaceUnlessToldOrUnableTo) {
    // Three ways to run the same card: with names, with names turned off, and with the place file
    // out of reach. Both documents, GPX and GeoJSON, are made each time and must agree on whether
    // places are named.
    QTemporaryDir dir;
    fixtures::CardImageBuilder card;
    card.Add(PointEntry(1, 51.1524f, 14.9848f));  // Görlitz
    card.Add(PointEntry(2, 51.1500f, 15.0080f));  // Zgorzelec
    ASSERT_TRUE(card.WriteTo(dir.filePath("card.img")));
    // Nothing creates missing.bin, so a run with this environment finds no place file where the
    // variable points.
    QProcessEnvironment missing = CliEnvironment();
    missing.insert(QStringLiteral("GPSCARD_PLACE_FILE"), dir.filePath("missing.bin"));
    const struct {
        const char* what;
        QStringList options;
        QProcessEnvironment env;
        bool named;
    } cases[] = {
        {"places", {}, CliEnvironment(), true},
        {"--no-places", {"--no-places"}, CliEnvironment(), false},
        {"no place file", {}, missing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The options go between the command and the card: "gpx --no-places card.img".
        const CliRun gpx =
            RunCliWith(c.env, QStringList{"gpx"} + c.options + QStringList{"card.img"}, dir.path());
        const CliRun json = RunCliWith(
            c.env, QStringList{"export", "--as", "geojson"} + c.options + QStringList{"card.img"},
            dir.path());
        // Zero in the third case too: a document without place names is complete, while extract
        // --geotag without the place file ends with 3, as the last test of this suite expects.
        ASSERT_EQ(gpx.exitCode, 0) << gpx.err.toStdString();
        ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
        // The complaint is due in one case of the three: names were wanted (no options) and
        // couldn't be given. With --no-places the count must be 0.
        EXPECT_EQ(gpx.err.count("no_place_data"), c.options.isEmpty() && !c.named ? 1 : 0);
        const QJsonArray features = QJsonDocument::fromJson(json.out)["features"].toArray();
        // At least two, since the picture at index 1 is read next; further features would do no
        // harm.
        ASSERT_GE(features.size(), 2);
        const QJsonObject zgorzelec = features[1].toObject()["properties"].toObject();
        if (c.named) {
            EXPECT_TRUE(gpx.out.contains("; Görlitz, Saxony, Germany (DE)</desc>"))
                << gpx.out.toStdString();
            EXPECT_TRUE(gpx.out.contains("; Zgorzelec, Lower Silesia, Poland (PL)</desc>"));
            EXPECT_EQ(zgorzelec["country_code"].toString(), u"PL");
        } else {
            EXPECT_FALSE(gpx.out.contains("Germany") || gpx.out.contains("Poland"));
            // GeoJSON keeps the keys and sets them to null; an absent key would fail here, since
            // an undefined value isn't null.
            EXPECT_TRUE(zgorzelec["country_code"].isNull() && zgorzelec["city"].isNull());
        }
    }
}

// info tells where the first and the last picture were taken.
TEST(CliPlaceTableTest, InfoNamesThePlacesOfTheFirstAndLastPicture) {
    // The order on the card differs from the order in time: entries 1, 2, 3 were taken at 9, 7 and
    // 8 o'clock. By time Geneva is first and Annemasse last. By place on the card the first would
    // be Annemasse and the last the North Sea, which has no country, so the checks tell the two
    // orders apart.
    QTemporaryDir dir;
    fixtures::CardImageBuilder card;
    card.Add(PointEntry(1, 46.1930f, 6.2350f, 9));  // Annemasse, last
    card.Add(PointEntry(2, 46.2010f, 6.1480f, 7));  // Geneva, first
    card.Add(PointEntry(3, 54.5f, 4.0f, 8));        // North Sea, between
    ASSERT_TRUE(card.WriteTo(dir.filePath("card.img")));
    for (const bool places : {true, false}) {
        SCOPED_TRACE(places ? "places" : "--no-places");
        QStringList args{"info", "--json", "card.img"};
        // Index 1 is just behind the command: "info --no-places --json card.img".
        if (!places) args.insert(1, "--no-places");
        const CliRun run = RunCli(args, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject span = QJsonDocument::fromJson(run.out)["place_span"].toObject();
        const QJsonObject first = span["first"].toObject(), last = span["last"].toObject();
        // Asked of both runs: --no-places empties the values but doesn't take the keys away.
        for (const char* key : {"city", "region", "country", "country_code"})
            EXPECT_TRUE(first.contains(key) && last.contains(key)) << key;
        if (places) {
            EXPECT_EQ(first["country_code"].toString(), u"CH");
            EXPECT_EQ(last["country_code"].toString(), u"FR");
            EXPECT_EQ(last["city"].toString(), u"Annemasse");
        } else {
            EXPECT_TRUE(first["country_code"].isNull() && last["city"].isNull());
        }
    }
}

// Without its place file (missing, or damaged) a run tags positions and
// times as ever, leaves the names out and says so once.
TEST(CliPlaceTableTest, WithoutThePlaceFileNamesAreLeftOutWithOneProblem) {
    // Both ways to be without place names, a path that leads nowhere and a file that ends too
    // early, must give the same result: pictures written with their position, no names, one
    // complaint.
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    fixtures::CardImageBuilder card;
    card.Add(PointEntry(1, 48.5742f, 7.8130f));
    card.Add(PointEntry(2, 48.5734f, 7.7880f));
    ASSERT_TRUE(card.WriteTo(dir.filePath("card.img")));
    // The damaged file is the first 4096 bytes of the real one, so it begins as it should and
    // breaks off later; a check of its start alone wouldn't notice.
    QFile shipped(QStringLiteral(GPSCARD_SOURCE_DIR "/data/places.bin"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    ASSERT_TRUE(WriteFile(dir.filePath("cut.bin"), shipped.read(4096)));
    for (const char* file : {"missing.bin", "cut.bin"}) {
        SCOPED_TRACE(file);
        // A folder for each case, so that the second run doesn't meet the files of the first.
        const QString out = QStringLiteral("out_") + file;
        QProcessEnvironment env = CliEnvironment();
        env.insert(QStringLiteral("GPSCARD_PLACE_FILE"), dir.filePath(file));
        const CliRun run =
            RunCliWith(env, {"extract", "--geotag", "-C", out, "card.img"}, dir.path());
        // 3 says that the job was done but something was left out.
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        // Two pictures lack their names, yet the count is 1: the complaint belongs to the run and
        // not to the picture.
        EXPECT_EQ(run.err.count("no_place_data"), 1) << run.err.toStdString();
        const auto tags =
            TagsByName(dir.filePath(out), {"-json", "-GPSLatitude", "-City", "-Country"});
        // Without this count the loop below would pass on an empty folder.
        ASSERT_EQ(tags.size(), 2u);
        for (const auto& [name, t] : tags) {
            EXPECT_TRUE(t.contains("GPSLatitude")) << name.toStdString();
            EXPECT_FALSE(t.contains("City") || t.contains("Country")) << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
