// Local times from the position: a card of pictures taken at places and
// moments whose zones and offsets were worked out by hand from the borders
// and the zones' rules, tagged by gpscard-cli extract --geotag and read back
// with exiftool; the zone and local time also name each file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"
#include "geo/geo_tools.h"
#include "pictures/picture_cards.h"

namespace gpscard::testing {
namespace {

// One picture and what must come of it. When `zone` is nullptr, `local` and `offset` are nullptr
// too, and the tests read those two only after checking `zone`.
struct ZoneCase {
    const char* what;
    float north, east;
    const char* utc;     // "YYYY-MM-DD HH:MM:SS" as the card stores it
    const char* zone;    // nullptr: no local time
    const char* local;   // DateTimeOriginal
    const char* offset;  // OffsetTimeOriginal
};

// Other tests pick rows by index, [4] for Kathmandu and [12] for Berlin, so new rows belong after
// those or the indexes must change. In each row `local` is `utc` plus `offset`: Kathmandu's 06:15
// + 05:45 gives 12:00. The Etc names carry the opposite sign of their offset: at 40 degrees west,
// -40 / 15 rounds to -3 hours, which is "Etc/GMT+3" with "-03:00".
const ZoneCase kCases[] = {
    {"Kufstein, Austria", 47.5830f, 12.1700f, "2024-07-15 10:00:00", "Europe/Vienna",
     "2024:07:15 12:00:00", "+02:00"},
    {"Kiefersfelden, Germany", 47.6130f, 12.1880f, "2024-07-15 10:00:00", "Europe/Berlin",
     "2024:07:15 12:00:00", "+02:00"},
    {"Lord Howe, winter", -31.5553f, 159.0821f, "2024-07-01 00:00:00", "Australia/Lord_Howe",
     "2024:07:01 10:30:00", "+10:30"},
    {"Lord Howe, summer", -31.5553f, 159.0821f, "2024-01-15 00:00:00", "Australia/Lord_Howe",
     "2024:01:15 11:00:00", "+11:00"},
    {"Kathmandu", 27.7172f, 85.3240f, "2024-03-10 06:15:00", "Asia/Kathmandu",
     "2024:03:10 12:00:00", "+05:45"},
    {"Chatham, winter", -43.9535f, -176.5597f, "2024-07-01 00:00:00", "Pacific/Chatham",
     "2024:07:01 12:45:00", "+12:45"},
    {"Chatham, summer", -43.9535f, -176.5597f, "2024-01-15 00:00:00", "Pacific/Chatham",
     "2024:01:15 13:45:00", "+13:45"},
    {"Phoenix, summer", 33.4484f, -112.0740f, "2024-07-01 19:00:00", "America/Phoenix",
     "2024:07:01 12:00:00", "-07:00"},
    {"Phoenix, winter", 33.4484f, -112.0740f, "2024-01-15 19:00:00", "America/Phoenix",
     "2024:01:15 12:00:00", "-07:00"},
    {"Navajo Nation, summer", 35.6803f, -109.0526f, "2024-07-01 18:00:00", "America/Denver",
     "2024:07:01 12:00:00", "-06:00"},
    {"Navajo Nation, winter", 35.6803f, -109.0526f, "2024-01-15 19:00:00", "America/Denver",
     "2024:01:15 12:00:00", "-07:00"},
    {"Hopi land, summer", 35.8728f, -110.6226f, "2024-07-01 19:00:00", "America/Phoenix",
     "2024:07:01 12:00:00", "-07:00"},
    {"Berlin, a second before summer time", 52.5200f, 13.4050f, "2024-03-31 00:59:59",
     "Europe/Berlin", "2024:03:31 01:59:59", "+01:00"},
    {"Berlin, summer time begun", 52.5200f, 13.4050f, "2024-03-31 01:00:00", "Europe/Berlin",
     "2024:03:31 03:00:00", "+02:00"},
    {"Berlin, a second before winter time", 52.5200f, 13.4050f, "2024-10-27 00:59:59",
     "Europe/Berlin", "2024:10:27 02:59:59", "+02:00"},
    {"Berlin, winter time begun", 52.5200f, 13.4050f, "2024-10-27 01:00:00", "Europe/Berlin",
     "2024:10:27 02:00:00", "+01:00"},
    {"Lisbon, a second before summer time", 38.7223f, -9.1393f, "2024-03-31 00:59:59",
     "Europe/Lisbon", "2024:03:31 00:59:59", "+00:00"},
    {"Lisbon, summer time begun", 38.7223f, -9.1393f, "2024-03-31 01:00:00", "Europe/Lisbon",
     "2024:03:31 02:00:00", "+01:00"},
    {"Atlantic, at sea", 30.0f, -40.0f, "2024-07-01 12:00:00", "Etc/GMT+3", "2024:07:01 09:00:00",
     "-03:00"},
    {"Gulf of Guinea, at sea", 0.0f, -5.0f, "2024-07-01 12:00:00", "Etc/GMT", "2024:07:01 12:00:00",
     "+00:00"},
    {"North Pole", 90.0f, 0.0f, "2024-07-01 12:00:00", "Etc/GMT", "2024:07:01 12:00:00", "+00:00"},
    {"South Pole", -90.0f, 0.0f, "2024-07-01 12:00:00", "Antarctica/McMurdo", "2024:07:02 00:00:00",
     "+12:00"},
    {"on 180 degrees east, at sea", 0.0f, 180.0f, "2024-07-01 12:00:00", "Etc/GMT-12",
     "2024:07:02 00:00:00", "+12:00"},
    {"on 180 degrees west, at sea", 0.0f, -180.0f, "2024-07-01 12:00:00", "Etc/GMT+12",
     "2024:07:01 00:00:00", "-12:00"},
    {"Wrangel Island, on 180 degrees", 71.2f, 180.0f, "2024-07-01 12:00:00", "Asia/Anadyr",
     "2024:07:02 00:00:00", "+12:00"},
    {"Wrangel Island, west of 180 degrees", 71.2f, -179.9f, "2024-07-01 12:00:00", "Asia/Anadyr",
     "2024:07:02 00:00:00", "+12:00"},
    {"Svalbard, summer", 78.2232f, 15.6469f, "2024-07-01 10:00:00", "Arctic/Longyearbyen",
     "2024:07:01 12:00:00", "+02:00"},
    {"Svalbard, winter", 78.2232f, 15.6469f, "2024-01-15 10:00:00", "Arctic/Longyearbyen",
     "2024:01:15 11:00:00", "+01:00"},
    {"Tokyo, before midnight UTC, the next local day", 35.6762f, 139.6503f, "2024-06-30 23:59:59",
     "Asia/Tokyo", "2024:07:01 08:59:59", "+09:00"},
    {"Kiritimati, midnight UTC, the next local day's afternoon", 1.8721f, -157.4278f,
     "2024-12-31 00:00:00", "Pacific/Kiritimati", "2024:12:31 14:00:00", "+14:00"},
    {"Kiritimati, the next local year", 1.8721f, -157.4278f, "2024-12-31 10:00:00",
     "Pacific/Kiritimati", "2025:01:01 00:00:00", "+14:00"},
    {"New York, midnight UTC, the local day before", 40.7128f, -74.0060f, "2024-07-01 00:00:00",
     "America/New_York", "2024:06:30 20:00:00", "-04:00"},
    {"Kolkata", 22.5726f, 88.3639f, "2024-07-01 06:30:00", "Asia/Kolkata", "2024:07:01 12:00:00",
     "+05:30"},
    {"St. John's, summer", 47.5615f, -52.7126f, "2024-07-01 14:30:00", "America/St_Johns",
     "2024:07:01 12:00:00", "-02:30"},
    {"Eucla", -31.6770f, 128.8830f, "2024-07-01 03:15:00", "Australia/Eucla", "2024:07:01 12:00:00",
     "+08:45"},
    {"Tehran", 35.6892f, 51.3890f, "2024-07-01 08:30:00", "Asia/Tehran", "2024:07:01 12:00:00",
     "+03:30"},
    {"Nuku Hiva, Marquesas", -8.9100f, -140.1000f, "2024-07-01 21:30:00", "Pacific/Marquesas",
     "2024:07:01 12:00:00", "-09:30"},
    {"no fix", 0.0f, 0.0f, "2024-07-01 12:00:00", nullptr, nullptr, nullptr},
    {"impossible date", 52.52f, 13.405f, "2024-02-31 12:00:00", nullptr, nullptr, nullptr},
    {"impossible time", 52.52f, 13.405f, "2024-07-01 25:00:00", nullptr, nullptr, nullptr},
};

// Builds the card entry for a case under the name "Z" and `n`. Nothing checks the values on the
// way, so the impossible date and the hour 25 reach the card as written.
fixtures::FixtureEntry CaseEntry(int n, const ZoneCase& c) {
    // With the separators turned into spaces, "2024-03-10 06:15:00" splits into six fields: year,
    // month, day, hour, minute, second. The year is later reduced to two digits, 2024 % 100 = 24.
    const QList<QByteArray> f = QByteArray(c.utc).replace(':', ' ').replace('-', ' ').split(' ');
    return PictureEntry(QByteArray("Z") + QByteArray::number(n), TinyJpeg(), f[3].toInt(),
                        f[4].toInt(), f[5].toInt())
        .Date(uint8_t(f[2].toInt()), uint8_t(f[1].toInt()), uint8_t(f[0].toInt() % 100))
        .Position(c.north, c.east);
}

// "{n}_{zone}_{localdate}_{localtime}.jpg" as the case says it comes out.
QString ExpectedName(int n, const ZoneCase& c) {
    // These defaults serve the cases without a local time: the name then says UTC and keeps the
    // card's own time, even an impossible one. The last case, number 40, gives
    // "40_UTC_2024-07-01_250000.jpg".
    QString zone = QStringLiteral("UTC"), when = QString::fromLatin1(c.utc);
    if (c.zone) {
        // A slash would split the file name into folders, so "Asia/Kathmandu" becomes
        // "Asia-Kathmandu".
        zone = QString::fromLatin1(c.zone).replace(u'/', u'-');
        when = QString::fromLatin1(c.local);
        // The date's two colons become hyphens first, because the removal of colons below is meant
        // for the time alone. "2024:03:10 12:00:00" turns into "2024-03-10 12:00:00" here and
        // "2024-03-10_120000" at the end.
        when[4] = when[7] = u'-';
    }
    return QStringLiteral("%1_%2_%3.jpg")
        .arg(n)
        .arg(zone, when.replace(u':', QString()).replace(u' ', u'_'));
}

TEST(CliZoneTableTest, EachPictureGetsTheLocalTimeOfItsPlace) {
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    fixtures::CardImageBuilder card;
    int n = 0;
    // Numbers start at 1 and follow the table's order, to match what {n} puts into the file names.
    // The check loop below counts the same way.
    for (const ZoneCase& c : kCases) card.Add(CaseEntry(++n, c));
    ASSERT_GE(n, 30);
    const QString image = dir.filePath("zones.img");
    ASSERT_TRUE(card.WriteTo(image));

    // The name pattern puts zone and local time into the file name, so these are checked apart
    // from the tags that exiftool reads.
    const CliRun run = RunCli({"extract", "--geotag", "-C", "out", "--name",
                               "{n}_{zone}_{localdate}_{localtime}.jpg", image},
                              dir.path());
    // The impossible date and time are problems; the picture without a fix is none.
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    // Exactly one line for each kind of problem, so none of the table's other dates and times may
    // be reported.
    EXPECT_EQ(run.err.count("bad_date"), 1) << run.err.toStdString();
    EXPECT_EQ(run.err.count("bad_time"), 1) << run.err.toStdString();

    // Given a folder, exiftool reads the files in it and prints one JSON array with an object for
    // each file. A tag that a file lacks is left out of its object.
    const ToolRun tags = RunTool(
        "exiftool", {"-json", "-OffsetTimeOriginal", "-DateTimeOriginal", dir.filePath("out")});
    ASSERT_EQ(tags.exitCode, 0) << tags.err.toStdString();
    std::map<QString, QJsonObject> byName;
    // SourceFile is a path, so the map is keyed by the bare file name, the form ExpectedName
    // gives.
    for (const QJsonValue& v : QJsonDocument::fromJson(tags.out).array())
        byName[QFileInfo(v["SourceFile"].toString()).fileName()] = v.toObject();
    // One tagged file for each case, including those without a local time: a picture is still
    // written when its zone or time can't be worked out.
    EXPECT_EQ(byName.size(), std::size(kCases));

    n = 0;
    for (const ZoneCase& c : kCases) {
        const QString name = ExpectedName(++n, c);
        SCOPED_TRACE(std::string(c.what) + ": " + name.toStdString());
        const auto it = byName.find(name);
        if (it == byName.end()) {
            // The expected name is missing, so this looks up what was written under the same
            // number. The pattern must match the whole name: "5_*" finds case 5 but not case 15.
            const QStringList found =
                QDir(dir.filePath("out")).entryList({QString::number(n) + QStringLiteral("_*")});
            ADD_FAILURE() << "written as " << found.join(u' ').toStdString();
            // There is no entry to read tags from, so the remaining checks are skipped for this
            // case while the later cases still run.
            continue;
        }
        const QJsonObject& t = it->second;
        if (c.zone) {
            // As a std::string the value is compared with the text behind the pointer; two plain
            // char pointers would be compared by address.
            EXPECT_EQ(t["DateTimeOriginal"].toString().toStdString(), c.local);
            EXPECT_EQ(t["OffsetTimeOriginal"].toString().toStdString(), c.offset);
        } else {
            // The tag must be absent altogether; one written with an empty value would fail here.
            EXPECT_FALSE(t.contains("DateTimeOriginal"));
            EXPECT_FALSE(t.contains("OffsetTimeOriginal"));
        }
    }
}

// Without its zone a picture keeps universal time only, and a problem line
// says why: a zone the system's database lacks (here a zone file whose
// name for Berlin was changed), or no zone file at all.
TEST(CliZoneTableTest, WithoutItsZoneAPictureGetsUniversalTimeOnly) {
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    QFile shipped(QStringLiteral(GPSCARD_SOURCE_DIR "/data/zones.bin"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray zones = shipped.readAll();
    // The explicit length of 14 takes in the zero byte after the 13 letters, so the search finds
    // the complete name and not the start of a longer one.
    const qsizetype berlin = zones.indexOf(QByteArray("Europe/Berlin\0", 14));
    ASSERT_GT(berlin, 0);
    // The new name also has 13 characters and the zero byte after it stays, so the file keeps its
    // size and everything behind the name keeps its position.
    zones.replace(berlin, 13, "Mars/Olympus_");
    ASSERT_TRUE(WriteFile(dir.filePath("renamed.bin"), zones));
    fixtures::CardImageBuilder card;
    // The numbers become the entry names Z1 and Z2; the loop below recognises Kathmandu's picture
    // by "Z2_" in its path.
    card.Add(CaseEntry(1, kCases[12]));  // Berlin
    card.Add(CaseEntry(2, kCases[4]));   // Kathmandu
    ASSERT_TRUE(card.WriteTo(dir.filePath("card.img")));

    const struct {
        const char* what;
        QString zoneFile;
        // Matched as a part of the error output. The second text stops at the opening bracket, so
        // what follows there is not compared.
        const char* problem;  // told once, for both pictures when kathmandu is false
        bool kathmandu;       // Kathmandu keeps its zone
    } cases[] = {
        {"zone unknown to the system", dir.filePath("renamed.bin"),
         "card.img: unknown_zone: the system's zone database lacks Mars/Olympus_; universal time "
         "only",
         true},
        {"no zone file", dir.filePath("none.bin"), ": no_zone_data: no zone boundaries (", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh environment for each case, so that the zone file set here applies to this run
        // alone.
        QProcessEnvironment env = CliEnvironment();
        env.insert(QStringLiteral("GPSCARD_ZONE_FILE"), c.zoneFile);
        // Each case writes to a folder named after it, such as "no_zone_file", so the count of two
        // files below can't include pictures from the other case.
        const QString out = QString::fromLatin1(c.what).replace(u' ', u'_');
        const CliRun run =
            RunCliWith(env, {"extract", "--geotag", "-C", out, "card.img"}, dir.path());
        // Both cases end with status 3, although with the renamed file one of the two pictures
        // still gets its local time.
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        EXPECT_EQ(run.err.count(c.problem), 1) << run.err.toStdString();
        const ToolRun tags =
            RunTool("exiftool", {"-json", "-OffsetTimeOriginal", "-DateTimeOriginal",
                                 "-GPSDateTime", dir.filePath(out)});
        const QJsonArray files = QJsonDocument::fromJson(tags.out).array();
        ASSERT_EQ(files.size(), 2) << tags.out.toStdString();
        for (const QJsonValue& f : files) {
            const bool kathmandu = f["SourceFile"].toString().contains(u"Z2_");
            SCOPED_TRACE(f["SourceFile"].toString().toStdString());
            // Universal time must survive in both cases, whether or not the picture has a local
            // time.
            EXPECT_FALSE(f["GPSDateTime"].toString().isEmpty());
            if (kathmandu && c.kathmandu) {
                EXPECT_EQ(f["OffsetTimeOriginal"].toString(), QStringLiteral("+05:45"));
            } else {
                // isUndefined means the key is missing from exiftool's output, which is stricter
                // than an empty text.
                EXPECT_TRUE(f["DateTimeOriginal"].isUndefined());
                EXPECT_TRUE(f["OffsetTimeOriginal"].isUndefined());
            }
        }
    }
}

// A zone file that is missing or damaged is told once by every command that
// shows local times, the same way, with status 3 for the times it could not
// give; with the shipped file the same commands say nothing of zones.
TEST(CliZoneTableTest, ABrokenZoneFileIsToldOnceByEveryCommandThatShowsLocalTime) {
    QTemporaryDir dir;
    QFile shipped(QStringLiteral(GPSCARD_SOURCE_DIR "/data/zones.bin"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray zones = shipped.readAll();
    // The first third keeps the start of the file intact and loses the rest, the opposite of the
    // scrambled copy, where only the start is damaged.
    ASSERT_TRUE(WriteFile(dir.filePath("cut.bin"), zones.left(zones.size() / 3)));
    QByteArray scrambled = zones;
    // Inverting all bits changes each of the first 64 bytes whatever its value. The length and the
    // rest of the file stay as shipped.
    for (qsizetype i = 0; i < 64; ++i) scrambled[i] = char(~scrambled[i]);
    ASSERT_TRUE(WriteFile(dir.filePath("scrambled.bin"), scrambled));
    fixtures::CardImageBuilder card;
    // Odd numbers take Berlin and even ones Kathmandu, so the card holds three pictures of one and
    // two of the other. With five pictures in two zones, a message repeated for each picture or
    // zone would raise the counts below.
    for (int n = 1; n <= 5; ++n) card.Add(CaseEntry(n, kCases[n % 2 ? 12 : 4]));
    ASSERT_TRUE(card.WriteTo(dir.filePath("card.img")));

    const struct {
        QStringList args;
        // False means that the command must succeed without a word about zones even when the zone
        // file is unusable.
        bool localTimes;  // the output shows local times
    } commands[] = {
        {{"info", "card.img"}, true},
        {{"list", "card.img"}, false},  // universal time only, always
        {{"list", "--json", "card.img"}, true},
        {{"gpx", "-o", "-", "card.img"}, true},
        {{"export", "--as", "csv", "-o", "-", "card.img"}, true},
        {{"map", "-C", "map", "card.img"}, true},
        {{"extract", "--geotag", "-C", "pics", "card.img"}, true},
        {{"extract", "--sidecar", "-C", "pics", "card.img"}, true},
    };
    const struct {
        const char* what;
        QString zoneFile;
        bool told;
    } files[] = {
        {"shipped", QStringLiteral(GPSCARD_SOURCE_DIR "/data/zones.bin"), false},
        {"missing", dir.filePath("none.bin"), true},
        {"cut short", dir.filePath("cut.bin"), true},
        {"scrambled header", dir.filePath("scrambled.bin"), true},
    };
    for (const auto& file : files) {
        for (const auto& [args, localTimes] : commands) {
            SCOPED_TRACE(std::string(file.what) + ": " + args.join(u' ').toStdString());
            // A message is due only when both hold: the file is unusable and the command shows
            // local times. "list" with the missing file gives false, "list --json" with it gives
            // true.
            const bool told = file.told && localTimes;
            // The folders are cleared before each run because the commands share them: both
            // extract runs write to "pics", and each command runs again with the next zone file.
            QDir(dir.filePath("map")).removeRecursively();
            QDir(dir.filePath("pics")).removeRecursively();
            QProcessEnvironment env = CliEnvironment();
            env.insert(QStringLiteral("GPSCARD_ZONE_FILE"), file.zoneFile);
            const CliRun run = RunCliWith(env, args, dir.path());
            EXPECT_EQ(run.exitCode, told ? 3 : 0) << run.err.toStdString();
            // The whole start of the line is matched, program and card name included, so the
            // commands must word the message alike.
            EXPECT_EQ(run.err.count("gpscard-cli: card.img: no_zone_data: no zone boundaries ("),
                      told ? 1 : 0)
                << run.err.toStdString();
            // Counts "_zone" in any problem name, so unknown_zone would be found as well. A total
            // of one shows that the line above is the only such message, and zero that no kind of
            // it appeared.
            EXPECT_EQ(run.err.count("_zone"), told ? 1 : 0) << run.err.toStdString();
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
