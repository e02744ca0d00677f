// The real gpscard-cli over small cards and damaged images: each command's
// data on stdout, its messages on stderr and its exit status.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Runs the command line program once per row of a table and checks what it prints, what it writes
// and how it ends. A row names a function that makes the image, the arguments, the exit status, a
// piece of the expected stderr and a closer check. The test body writes the image into a new
// temporary folder, starts the program there and tests the rules common to all rows before it
// calls the row's check. A check may start the program again on the same image, because the folder
// lives until the body ends. The small card of three entries is the base for many images, which
// cut it, add to it or change its count.
FixtureEntry Picture(const QByteArray& file, uint8_t minute, int bytes) {
    return fixtures::NamedEntry("BILDER", file)
        .Date(21, 6, 26)
        .Time(9, minute)
        .Position(48.5f, 11.25f, 512.7f)
        .Content(fixtures::PatternBytes(bytes, 7, minute));
}

// Has no position, so the counts of positions, waypoints and track points below leave it out.
FixtureEntry Init() { return fixtures::NamedEntry("INIT", "INIT0001"); }

// A picture whose stored sectors lie far past the end of any small image.
FixtureEntry Outside() { return Picture("FAR", 9, 0).Sectors(9000, 9003, 100); }

// A picture with the stored sector numbers given: ones that leave 32 bits
// once counted from 1 can't be used.
FixtureEntry WithSectors(const QByteArray& file, int32_t start, int32_t end, int32_t segment) {
    return Picture(file, 9, 0).Sectors(start, end, segment);
}

// Many checks rely on this layout: entry 1 is INIT, entries 2 and 3 are pictures of 1500 and 700
// bytes, and whatever a case adds starts at entry 4.
CardImageBuilder SmallCard() {
    CardImageBuilder card;
    card.Label("TESTCARD").Add(Init()).Add(Picture("IMG1", 1, 1500)).Add(Picture("IMG2", 2, 700));
    return card;
}

QList<QByteArray> Lines(const QByteArray& out) {
    QList<QByteArray> lines = out.split('\n');
    // Output that ends with a line break splits into one empty piece too many: "a\nb\n" gives a, b
    // and "". Only that last piece goes, so blank lines in between still count, and empty output
    // gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Every line of stdout is one JSON object.
QList<QJsonObject> JsonLines(const QByteArray& out) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : Lines(out)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(doc.isObject());
        // A line that fails to parse still adds an empty object, so rows keep their places and the
        // checks after it go on.
        objects << doc.object();
    }
    return objects;
}

// An image of nullptr means that no card.img is written at all, unlike a function that returns no
// bytes, which leaves an empty file. The check may be left out; errHas must not be null, since its
// first character is read.
struct Case {
    const char* name;
    std::function<QByteArray()> image;  // written to card.img
    QStringList args;                   // "card.img" stands for it
    int exitCode;
    const char* errHas;  // empty: stderr must be empty
    std::function<void(const CliRun&, const QDir&)> check;
};

void NoData(const CliRun& run, const QDir&) {
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

// A blank card reads as zeros; other files give sizes and counts of 0 or
// below, which no card has.
QByteArray Blank() { return QByteArray(5000, '\0'); }
QByteArray NoCard() { return QByteArray(5000, '\xff'); }
// Ends where entry 2's record starts.
// Pictures west of Greenwich and south of the equator have positions as the
// GPX and geotagging take them; 0/0 (no fix) and a latitude off the globe
// have none. INIT entries are never judged on their position.
QByteArray Positions() {
    // Sets the coordinates after Picture has set its own. South and west are negative, and the
    // time is 09:03 UTC for all four pictures.
    const auto at = [](const QByteArray& file, float north, float east) {
        FixtureEntry e = Picture(file, 3, 100);
        e.north = north;
        e.east = east;
        return e;
    };
    return CardImageBuilder()
        .Add(Init())
        .Add(at("WEST", 40.4f, -3.7f))
        .Add(at("SOUTH", -33.9f, 151.2f))
        .Add(at("NOFIX", 0.0f, 0.0f))
        .Add(at("OFF", 95.0f, 10.0f))
        .Build();
}
// The TOC starts at byte 1024 and a record takes 64 bytes, so the first would end at 1088. At 1087
// bytes its last byte is missing and the second record has none.
QByteArray Truncated() { return SmallCard().Build().left(1087); }
// The largest 32-bit count, while one TOC sector holds 512 / 64 = 8 records. The program has to
// refuse it before it works through the entries.
QByteArray HugeCount() { return SmallCard().EntryCount(2147483647).Build(); }
QByteArray WithOutside() { return SmallCard().Add(Outside()).Build(); }
// An image as "Image erstellen" makes one: it ends inside the last file's last sector.
QByteArray EndingInItsLastFile() {
    const CardImageBuilder card = SmallCard();
    const FixtureEntry last = card.Entry(3);
    // Cuts right behind the last used byte: the full sectors before the last one, then one less
    // than endSegmentBytes. An end in sector 8 with 189 would leave 4096 + 188 = 4284 bytes.
    return card.Build().left(last.endSector * 512 + last.endSegmentBytes - 1);
}
// Four whole sectors and 100 bytes of a fifth, 2148 in all.
QByteArray EndingInASector() { return SmallCard().Build().left(4 * 512 + 100); }

// Names that would retitle and clear a terminal, with C1 controls: CP1252
// 0x9D names no character and reads as U+009D (OSC).
QByteArray HostileNames() {
    // Gives a folder name control characters as well, so that label, folder and file name are each
    // tested.
    FixtureEntry folder = Init();
    folder.folder = "\x1b[1mB\x9d";
    return CardImageBuilder()
        .Label("\x1b[2J\x9d\x07")
        .Add(Init())
        .Add(folder)
        .Add(Picture("\x1b]0;x\x07\x1b[2J\x9d", 1, 100))
        .Build();
}

// No ESC, BEL, or C1 control in UTF-8 (U+0080 to U+009F) among the bytes.
void NothingATerminalActsOn(const QByteArray& bytes) {
    EXPECT_FALSE(bytes.contains('\x1b')) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains('\x07')) << bytes.toStdString();
    // UTF-8 writes U+0080 to U+009F as 0xC2 and a byte below 0xA0; from 0xA0 on the pair is a
    // printable character or a space. The bound i + 1 keeps the second byte inside the array and
    // skips an empty one.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        EXPECT_FALSE(uint8_t(bytes[i]) == 0xc2 && uint8_t(bytes[i + 1]) < 0xa0)
            << bytes.toStdString();
}

// The copy holds the source's bytes, the last sector's part too.
void CopiesTheSource(const CliRun& run, const QDir& dir) {
    EXPECT_FALSE(run.err.contains("sector_unreadable")) << run.err.toStdString();
    QFile source(dir.filePath(QStringLiteral("card.img")));
    QFile copy(dir.filePath(QStringLiteral("copy.img")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    // Compared as a bool, so a failure doesn't print two whole images.
    EXPECT_TRUE(copy.readAll() == source.readAll());
}

// The images are functions, made only when their row runs. Rows are independent of each other, as
// each gets its own folder.
const Case kCases[] = {
    {"info",
     [] { return SmallCard().Build(); },
     {"info", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         EXPECT_TRUE(run.out.contains("label: TESTCARD\n"));
         EXPECT_TRUE(run.out.contains("entry_count: 3\n"));
         // The number is the count of entries in the folder. INIT comes second although its entry
         // is the card's first.
         EXPECT_TRUE(run.out.contains("folder: BILDER 2\nfolder: INIT 1\n"));
         EXPECT_TRUE(run.out.contains("entries_with_position: 2\n"));
         EXPECT_TRUE(run.out.contains("time_span: 2026-06-21 09:01:00 .. 2026-06-21 09:02:00"));
         // The pictures were taken in Bavaria, in summer.
         EXPECT_TRUE(
             run.out.contains("\nlocal_time_span: 2026-06-21T11:01:00+02:00 Europe/Berlin .. "
                              "2026-06-21T11:02:00+02:00 Europe/Berlin\n"))
             << run.out.toStdString();
     }},
    {"info leaves impossible moments out of the time span",
     [] {
         // Either moment would widen the span if it were rolled over to a real one: 31 February to
         // 3 March, before the June pictures, and hour 24 to midnight, after them.
         FixtureEntry february = Picture("FEB31", 0, 100);
         february.date = {31, 2, 26};
         february.hour = 8;
         FixtureEntry late = Picture("HOUR24", 0, 100);
         late.hour = 24;
         return SmallCard().Add(february).Add(late).Build();
     },
     {"info", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir& dir) {
         // The two entries still count as entries; only the time span passes over them.
         EXPECT_TRUE(run.out.contains("entry_count: 5\n"));
         EXPECT_TRUE(
             run.out.contains("\ntime_span: 2026-06-21 09:01:00 .. 2026-06-21 09:02:00 UTC\n"))
             << run.out.toStdString();
         const CliRun json = RunCli({"info", "--json", "card.img"}, dir.path());
         // value(0) gives an empty object when there is no line, so a failed run fails the
         // comparisons instead of reading past the list.
         const QJsonObject span = JsonLines(json.out).value(0)["time_span"].toObject();
         EXPECT_EQ(span["first"].toString(), QStringLiteral("2026-06-21T09:01:00Z"));
         EXPECT_EQ(span["last"].toString(), QStringLiteral("2026-06-21T09:02:00Z"));
         const QJsonObject local = JsonLines(json.out).value(0)["local_time_span"].toObject();
         EXPECT_EQ(local["first"]["time"].toString(), QStringLiteral("2026-06-21T11:01:00+02:00"));
         EXPECT_EQ(local["last"]["zone"].toString(), QStringLiteral("Europe/Berlin"));
     }},
    {"list tsv",
     [] { return SmallCard().Build(); },
     {"list", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         const QList<QByteArray> lines = Lines(run.out);
         ASSERT_EQ(lines.size(), 4);
         EXPECT_TRUE(lines[0].startsWith("n\tfolder\tfile\tdate\ttime\t"));
         EXPECT_EQ(lines[2].split('\t').mid(0, 8),
                   (QList<QByteArray>{"2", "BILDER", "IMG1", "21/6/26", "09:01:00", "48.5", "11.25",
                                      "512.7"}));
         // 11 tabs make 12 columns, in the header as in the rows, so an empty field must keep its
         // tab.
         for (const QByteArray& line : lines) EXPECT_EQ(line.count('\t'), 11);
     }},
    {"list range and folder",
     [] { return SmallCard().Build(); },
     {"list", "--json", "--range", "2-9", "--folder", "BILDER", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         const QList<QJsonObject> rows = JsonLines(run.out);
         // The range 2-9 ends past the card's three entries and is cut to 2-3. Only a range that
         // starts past the last entry is an error, as a later row shows.
         ASSERT_EQ(rows.size(), 2);
         EXPECT_EQ(rows[0]["n"].toInt(), 2);
         EXPECT_EQ(rows[1]["file"].toString(), QStringLiteral("IMG2"));
     }},
    {"list folder in small letters",
     [] { return SmallCard().Build(); },
     {"list", "--json", "--folder", "bilder", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         const QList<QJsonObject> rows = JsonLines(run.out);
         ASSERT_EQ(rows.size(), 2);
         // The folder matches without regard to case, but the row shows the card's own spelling.
         EXPECT_EQ(rows[0]["folder"].toString(), QStringLiteral("BILDER"));
         EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
     }},
    {"list folder the card lacks",
     [] { return SmallCard().Build(); },
     {"list", "--json", "--folder", "FOTOS", "card.img"},
     0,
     "no entry of the folder 'FOTOS'; the entries' folders: BILDER, INIT",
     [](const CliRun& run, const QDir&) {
         // No match is a message on stderr and an empty stdout, yet the exit status stays 0.
         EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
     }},
    {"list and info by position",
     Positions,
     {"list", "--json", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir& dir) {
         QStringList statuses;
         for (const QJsonObject& row : JsonLines(run.out)) statuses << row["status"].toString();
         EXPECT_EQ(statuses, (QStringList{"ok", "ok", "ok", "no_position", "no_position"}));
         // Local times where they were taken: Madrid and Sydney at 09:03 UTC on
         // 21 June; none for the INIT entry's 0/0, no fix and a position off the globe.
         QStringList locals;
         // The row is const, so an absent key reads as undefined, not as null. It would add a lone
         // space here and fail the comparison.
         for (const QJsonObject& row : JsonLines(run.out))
             locals << (row["local_time"].isNull()
                            ? QStringLiteral("null")
                            : row["local_time"].toString() + u' ' + row["zone"].toString());
         EXPECT_EQ(locals,
                   (QStringList{"null", "2026-06-21T11:03:00+02:00 Europe/Madrid",
                                "2026-06-21T19:03:00+10:00 Australia/Sydney", "null", "null"}));
         const CliRun info = RunCli({"info", "card.img"}, dir.path());
         // WEST and SOUTH; the INIT entry isn't counted although its status is ok.
         EXPECT_TRUE(info.out.contains("entries_with_position: 2\n")) << info.out.toStdString();
     }},
    {"no card", NoCard, {"list", "card.img"}, 1, "is no logger card", NoData},
    {"blank card", Blank, {"gpx", "card.img"}, 1, "is no logger card", NoData},
    {"no card info", NoCard, {"info", "--json", "card.img"}, 1, "is no logger card", NoData},
    {"empty file",
     [] { return QByteArray(); },
     {"extract", "card.img"},
     1,
     "is no card: 0 bytes hold no Master-TOC",
     NoData},
    {"missing file", nullptr, {"info", "nothing.img"}, 1, "nothing.img: cannot open it", NoData},
    {"folder", nullptr, {"info", "."}, 1, "is a folder", NoData},
    {"truncated",
     Truncated,
     {"list", "--json", "card.img"},
     3,
     "beyond_end: entries from 2 on",
     [](const CliRun& run, const QDir&) {
         const QList<QJsonObject> rows = JsonLines(run.out);
         // Three entries give two rows: one for the cut record and a single one for all entries
         // from 2 on.
         ASSERT_EQ(rows.size(), 2);
         // The image ends one byte short of the first record's end.
         EXPECT_EQ(rows[0]["status"].toString(), QStringLiteral("entry_unreadable"));
         // The name is still shown, since the cut takes only the record's last byte.
         EXPECT_EQ(rows[0]["file"].toString(), QStringLiteral("INIT0001"));
         EXPECT_EQ(rows[1]["status"].toString(), QStringLiteral("beyond_end"));
     }},
    {"damaged count",
     HugeCount,
     {"info", "--json", "card.img"},
     1,
     "is no logger card: its Master-TOC gives 2147483647 entries, more than its 1 TOC sector(s) "
     "(3 to 3) hold",
     NoData},
    {"gpx of an image that ends after its TOC",
     [] { return SmallCard().Build().left(3 * 512); },
     {"gpx", "card.img"},
     3,
     "short_source: the source holds 1536 of the card's ",
     [](const CliRun& run, const QDir&) {
         // The positions come from the TOC, which the image holds whole.
         EXPECT_EQ(run.out.count("<trkpt lat=\"48.5\" lon=\"11.25\">"), 2);
         // The document is closed properly although the command ends with 3, so the output can
         // still be parsed.
         EXPECT_TRUE(run.out.endsWith("</gpx>\n"));
     }},
    {"gpx with links",
     [] { return SmallCard().Build(); },
     {"gpx", "--links-to", "pics", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         EXPECT_TRUE(
             run.out.contains("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                              "version=\"1.1\" creator=\"gpscard-cli "));
         EXPECT_TRUE(run.out.contains("<name>TESTCARD</name>"));
         EXPECT_EQ(run.out.count("<wpt "), 2);
         EXPECT_EQ(run.out.count("<trkseg>"), 1);
         // The start entry at 0/0 has no position.
         EXPECT_EQ(run.out.count("<trkpt "), 2);
         // The link joins the folder given with --links-to and the name that extract gives the
         // same picture.
         EXPECT_TRUE(run.out.contains("<link href=\"pics/IMG2_2026-06-21_090200.jpg\"/>"));
     }},
    {"export geojson",
     [] { return SmallCard().Build(); },
     {"export", "--as", "geojson", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         const QJsonDocument doc = QJsonDocument::fromJson(run.out);
         // Output that is no JSON gives an empty array, so the size check covers that as well.
         EXPECT_EQ(doc["features"].toArray().size(), 3);
     }},
    {"geotag pictures that are no JPEG",
     [] { return SmallCard().Build(); },
     {"extract", "--geotag", "card.img"},
     3,
     "entry 3: not_jpeg: not a JPEG; picture left untagged",
     [](const CliRun& run, const QDir& dir) {
         EXPECT_EQ(Lines(run.out).size(), 2);
         // The pattern bytes are no JPEG, so nothing can be tagged. The pictures must still be
         // written at their full 1500 and 700 bytes.
         EXPECT_EQ(QFileInfo(dir.filePath("IMG1_2026-06-21_090100.jpg")).size(), 1500);
         EXPECT_EQ(QFileInfo(dir.filePath("IMG2_2026-06-21_090200.jpg")).size(), 700);
     }},
    {"sidecars",
     [] { return SmallCard().Build(); },
     {"extract", "--sidecar", "--tz", "UTC", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir& dir) {
         // Each picture's name is followed at once by that of its sidecar.
         EXPECT_EQ(
             Lines(run.out),
             (QList<QByteArray>{"IMG1_2026-06-21_090100.jpg", "IMG1_2026-06-21_090100.jpg.xmp",
                                "IMG2_2026-06-21_090200.jpg", "IMG2_2026-06-21_090200.jpg.xmp"}));
         QFile xmp(dir.filePath("IMG2_2026-06-21_090200.jpg.xmp"));
         ASSERT_TRUE(xmp.open(QIODevice::ReadOnly));
         const QByteArray text = xmp.readAll();
         // Degrees and decimal minutes: 48.5 becomes 48 degrees and 0.5 * 60 = 30 minutes.
         EXPECT_TRUE(text.contains("exif:GPSLatitude=\"48,30.000000N\""));
         // --tz UTC overrides the zone of the place, which would give 11:02 with +02:00.
         EXPECT_TRUE(text.contains("exif:DateTimeOriginal=\"2026-06-21T09:02:00+00:00\""));
     }},
    {"picture outside",
     WithOutside,
     {"extract", "card.img"},
     3,
     "entry 4: sectors_outside: sectors 9000 to 9003 lie outside the source; not written",
     [](const CliRun& run, const QDir& dir) {
         EXPECT_EQ(Lines(run.out).size(), 2);
         // One picture outside the source costs one message; the two others are still written.
         EXPECT_EQ(Lines(run.err).size(), 1);
         EXPECT_FALSE(dir.exists(QStringLiteral("FAR_2026-06-21_090900.jpg")));
     }},
    {"picture outside listed",
     WithOutside,
     {"list", "--range", "4", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         EXPECT_TRUE(Lines(run.out).value(1).endsWith("\tsectors_outside"));
     }},
    {"list bad extent",
     [] {
         // Past the first TOC sector, whose records tell a card.
         CardImageBuilder card = SmallCard();
         // Brings the card to eight entries, which fill the first TOC sector, so the odd records
         // become entries 9 to 12 in the second.
         for (int n = 0; n < 5; ++n) card.Add(Init());
         // 2147483647 has no successor in 32 bits, nor has the smallest int32 a predecessor, so
         // the first three are bad extents. 2147483646 can still be raised by one; that entry is
         // well formed and merely outside.
         return card.Add(WithSectors("START", 2147483647, 2147483647, 100))
             .Add(WithSectors("END", 10, 2147483647, 100))
             .Add(WithSectors("SEGMENT", 10, 11, -2147483647 - 1))
             .Add(WithSectors("LAST", 2147483646, 2147483646, 1))
             .Build();
     },
     {"list", "--json", "--range", "9-12", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir&) {
         QStringList statuses;
         for (const QJsonObject& row : JsonLines(run.out)) statuses << row["status"].toString();
         EXPECT_EQ(statuses,
                   (QStringList{"bad_extent", "bad_extent", "bad_extent", "sectors_outside"}));
     }},
    {"bad range",
     [] { return SmallCard().Build(); },
     {"list", "--range", "3-1", "card.img"},
     2,
     "--range takes A-B",
     NoData},
    {"range past the count",
     [] { return SmallCard().Build(); },
     {"extract", "--range", "4-5", "card.img"},
     1,
     "starts past the card's last entry, 3",
     NoData},
    {"bad pattern",
     [] { return SmallCard().Build(); },
     {"extract", "--name", "{x}", "card.img"},
     2,
     "unknown placeholder '{x}'",
     NoData},
    {"image needs -o",
     [] { return SmallCard().Build(); },
     {"image", "card.img"},
     2,
     "'image' needs -o FILE.img (or -o - for stdout)",
     NoData},
    {"image of an image ending in its last file",
     EndingInItsLastFile,
     {"image", "-o", "copy.img", "card.img"},
     0,
     "wrote copy.img: sectors 0 to ",
     CopiesTheSource},
    {"image to stdout",
     EndingInItsLastFile,
     {"image", "-o", "-", "card.img"},
     0,
     "wrote -: sectors 0 to ",
     [](const CliRun& run, const QDir& dir) {
         QFile source(dir.filePath(QStringLiteral("card.img")));
         ASSERT_TRUE(source.open(QIODevice::ReadOnly));
         // The "wrote" message goes to stderr, so stdout holds the image's bytes and nothing else.
         EXPECT_TRUE(run.out == source.readAll());
     }},
    {"whole image ending inside a sector",
     EndingInASector,
     {"image", "--whole-device", "-o", "copy.img", "card.img"},
     3,
     "wrote copy.img: sectors 0 to 4, 2148 bytes",
     CopiesTheSource},
    {"hostile names listed",
     HostileNames,
     {"list", "card.img"},
     0,
     "",
     [](const CliRun& run, const QDir& dir) {
         NothingATerminalActsOn(run.out);
         const QList<QByteArray> rows = Lines(run.out);
         ASSERT_EQ(rows.size(), 4);
         // Control characters come out as visible text, a backslash, x and two hex digits. Row 3
         // is the third entry, after the header; fields 1 and 2 are its folder and file.
         EXPECT_EQ(rows[3].split('\t').mid(1, 2),
                   (QList<QByteArray>{"BILDER", "\\x1b]0;x\\x07\\x1b[2J\\x9d"}));
         const CliRun info = RunCli({"info", "card.img"}, dir.path());
         NothingATerminalActsOn(info.out);
         EXPECT_TRUE(info.out.contains("label: \\x1b[2J\\x9d\\x07\n")) << info.out.toStdString();
         EXPECT_TRUE(info.out.contains("folder: \\x1b[1mB\\x9d 1\n")) << info.out.toStdString();
     }},
    {"hostile source name told",
     nullptr,
     {"info", "\x1b]0;x\x07\u009b2J.img"},
     1,
     "gpscard-cli: \\x1b]0;x\\x07\\x9b2J.img: cannot open it",
     [](const CliRun& run, const QDir&) {
         // No such file is made, so the name reaches stderr by way of the error message.
         NothingATerminalActsOn(run.err);
         EXPECT_TRUE(run.out.isEmpty());
     }},
    {"source and auto",
     [] { return SmallCard().Build(); },
     {"--auto", "info", "card.img"},
     2,
     "either SOURCE or --auto",
     NoData},
};

class CliCardTest : public ::testing::TestWithParam<Case> {};

TEST_P(CliCardTest, OutputAndExitStatus) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (c.image) {
        QFile file(dir.filePath(QStringLiteral("card.img")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes at the end of this block, which writes out its buffer before the program
        // starts.
        file.write(c.image());
    }
    const CliRun run = RunCli(c.args, dir.path());
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    // An empty errHas demands an empty stderr, so an unexpected warning fails a row that should
    // succeed.
    if (*c.errHas)
        EXPECT_TRUE(run.err.contains(c.errHas)) << run.err.toStdString();
    else
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // Messages never reach stdout, and every one names the program.
    EXPECT_FALSE(run.out.contains("gpscard-cli:"));
    // Holds for each line, so a message that spans several lines has to repeat the prefix.
    for (const QByteArray& line : Lines(run.err)) EXPECT_TRUE(line.startsWith("gpscard-cli: "));
    // Comes last, while the temporary folder still exists; the QDir holds only its path.
    if (c.check) c.check(run, QDir(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Cases, CliCardTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique. "image needs -o" becomes
                             // "image_needs__o", so two names that differ only in punctuation
                             // would clash.
                             QString name = QString::fromLatin1(param.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QStringLiteral("_"));
                             return name.toStdString();
                         });

}  // namespace
}  // namespace gpscard::testing
