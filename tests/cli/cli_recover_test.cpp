// recover on damaged cards made for it: every picture the card still holds
// comes back byte for byte, named by its record wherever one survives.
#include <gtest/gtest.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "card/rescue_map.h"
#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"
#include "fixtures/carving_jpegs.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::CarvingJpeg;
using fixtures::FixtureEntry;
using fixtures::JpegShape;

// Picture i, as a camera writes them in turn: plain, with an EXIF
// thumbnail, progressive, with restart markers.
QByteArray PictureBytes(int i) {
    const uint32_t seed = uint32_t(i);
    switch (i % 4) {
        case 1:
            return fixtures::WithExifThumbnail(CarvingJpeg({96, 64, seed}),
                                               CarvingJpeg({24, 16, seed + 100}));
        case 2:
            return CarvingJpeg({96, 64, seed, true});
        case 3:
            return CarvingJpeg({96, 64, seed, false, 1});
        default:
            return CarvingJpeg({96, 64, seed});
    }
}

FixtureEntry Picture(int i) {
    return fixtures::NamedEntry("BILDER", "IMG" + QByteArray::number(i))
        .Date(21, 6, 26)
        .Time(7, uint8_t(i), 0)
        .Position(48.0f + float(i) / 100, 11.5f, 500)
        .Content(PictureBytes(i));
}

// The name extract gives picture i: its file name, date and time.
QString NameOf(int i) {
    return QStringLiteral("IMG%1_2026-06-21_07%2").arg(i).arg(i, 2, 10, QChar(u'0')) +
           QStringLiteral("00.jpg");
}

CardImageBuilder Pictures(int count, int32_t firstDataSector = 0) {
    CardImageBuilder card;
    if (firstDataSector) card.FirstDataSector(firstDataSector);
    for (int i = 1; i <= count; ++i) card.Add(Picture(i));
    return card;
}

void ZeroSector(QByteArray& image, int64_t readNumber) {
    image.replace((readNumber - 1) * 512, 512, QByteArray(512, '\0'));
}

struct Recovered {
    CliRun run;
    QString out;
    QList<QByteArray> lines;
    QByteArray File(const QString& name) const { return ReadAll(QDir(out).filePath(name)); }
    QStringList Files() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
};

Recovered Recover(const QTemporaryDir& dir, const QByteArray& image, QStringList options = {}) {
    EXPECT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), image));
    Recovered r;
    r.out = dir.filePath(QStringLiteral("out"));
    r.run = RunCli(QStringList{QStringLiteral("recover"), QStringLiteral("-C"), r.out} + options +
                       QStringList{dir.filePath(QStringLiteral("card.img"))},
                   dir.path());
    r.lines = r.run.out.split('\n');
    if (!r.lines.isEmpty() && r.lines.back().isEmpty()) r.lines.pop_back();
    return r;
}

QByteArray Line(const char* status, const char* found, std::optional<int> entry,
                const FixtureEntry& e, int64_t bytes, const QString& path) {
    QByteArray line = QByteArray(status) + ' ' + found + ' ';
    if (entry) line += "entry " + QByteArray::number(*entry) + ' ';
    line += "sectors " + QByteArray::number(e.startSector) + '-' + QByteArray::number(e.endSector) +
            ' ' + QByteArray::number(bytes) + " bytes " + path.toUtf8();
    return line;
}

// TOC sector 4 (entries 9 to 12) reads as zeros, a sector between the TOC
// and the pictures begins FF D8 FF and is junk, and the image ends inside
// picture 12. Entries 1 to 8 are named; 9 to 11 come back carved, byte for
// byte; the junk and the cut picture are undecodable and written only with
// --keep-broken.
TEST(CliRecoverTest, ATocSectorZeroedGivesItsPicturesBackCarved) {
    CardImageBuilder card = Pictures(12, 12);
    const int64_t junkSector = 8;  // read numbering: stored sector 7, before the first picture
    card.PutBytes((junkSector - 1) * 512,
                  QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + QByteArray(400, '\x55'));
    QByteArray image = card.Build();
    ZeroSector(image, 4);
    const FixtureEntry last = card.Entry(12);
    image.truncate(int64_t{last.startSector} * 512 + 1024);
    for (const bool keepBroken : {false, true}) {
        QTemporaryDir dir;
        const Recovered r = Recover(
            dir, image, keepBroken ? QStringList{QStringLiteral("--keep-broken")} : QStringList{});
        EXPECT_EQ(r.run.exitCode, 3) << r.run.err.toStdString();
        EXPECT_TRUE(r.run.err.contains("entries 9 to 12: record_lost")) << r.run.err.toStdString();
        for (int i = 1; i <= 8; ++i) {
            const FixtureEntry e = card.Entry(i);
            EXPECT_EQ(r.File(NameOf(i)), *e.content) << i;
            EXPECT_TRUE(r.lines.contains(
                Line("ok", "live", i, e, e.content->size(), QDir(r.out).filePath(NameOf(i)))))
                << i << r.run.out.toStdString();
        }
        for (int i = 9; i <= 11; ++i) {
            const FixtureEntry e = card.Entry(i);
            const QString name = QStringLiteral("recovered_%1.jpg").arg(e.startSector);
            EXPECT_EQ(r.File(name), *e.content) << i;
            EXPECT_TRUE(r.lines.contains(Line("ok", "carved", std::nullopt, e, e.content->size(),
                                              QDir(r.out).filePath(name))))
                << i << r.run.out.toStdString();
        }
        const QString cut = QStringLiteral("recovered_%1.broken.jpg").arg(last.startSector);
        const QString junk = QStringLiteral("recovered_%1.broken.jpg").arg(junkSector - 1);
        EXPECT_EQ(r.File(cut),
                  keepBroken ? image.mid(int64_t{last.startSector} * 512) : QByteArray());
        EXPECT_EQ(r.File(junk).isEmpty(), !keepBroken);
        EXPECT_EQ(r.Files().size(), 11 + (keepBroken ? 2 : 0))
            << r.Files().join(u' ').toStdString();
        ASSERT_FALSE(r.lines.isEmpty());
        EXPECT_EQ(r.lines.back(),
                  QByteArray("summary: 11 ok, 0 incomplete, 2 undecodable, 0 overwritten, 0 "
                             "duplicate; 8 named, ") +
                      (keepBroken ? "13 written" : "11 written"));
    }
}

// Sector 2 zeroed: the TOC is found by its records, and every picture comes
// back under the name extract gives it on the whole card, with its place in
// the JSON line.
TEST(CliRecoverTest, AZeroedMasterTocGivesEveryPictureItsName) {
    const CardImageBuilder card = Pictures(6);
    QByteArray image = card.Build();
    ZeroSector(image, 2);
    QTemporaryDir dir;
    const Recovered r = Recover(dir, image, {QStringLiteral("--json")});
    EXPECT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    EXPECT_TRUE(r.run.err.contains("no Master-TOC")) << r.run.err.toStdString();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(r.File(NameOf(i)), *card.Entry(i).content) << i;
    EXPECT_EQ(r.Files().size(), 6);
    ASSERT_EQ(r.lines.size(), 7) << r.run.out.toStdString();
    const FixtureEntry third = card.Entry(3);
    EXPECT_EQ(r.lines[2],
              QByteArray("{\"name\":\"") + QDir(r.out).filePath(NameOf(3)).toUtf8() +
                  "\",\"found\":\"live\",\"entry\":3,\"first_sector\":" +
                  QByteArray::number(third.startSector) +
                  ",\"last_sector\":" + QByteArray::number(third.endSector) +
                  ",\"bytes\":" + QByteArray::number(third.content->size()) +
                  ",\"status\":\"ok\",\"missing_bytes\":0,\"latitude\":48.03,"
                  "\"longitude\":11.5,\"altitude\":500,\"time\":\"2026-06-21T07:03:00Z\"}");
    EXPECT_EQ(r.lines[6],
              QByteArray("{\"summary\":true,\"ok\":6,\"incomplete\":0,\"undecodable\":0,"
                         "\"overwritten\":0,\"duplicate\":0,\"named\":6,\"written\":6}"));
}

// The count was lowered from 8 to 3, and two newer pictures were written as
// entries 4 and 5 over the older pictures 4 and 5 and the start of 6. The
// records of 6, 7 and 8 lie past the count: 7 and 8 come back with their
// names, 6 is overwritten and nothing is written for it.
TEST(CliRecoverTest, RecordsPastALoweredCountNameTheirPictures) {
    CardImageBuilder old;
    for (int i = 1; i <= 8; ++i)
        old.Add(i == 6 ? Picture(6).Content(CarvingJpeg({192, 128, 6})) : Picture(i));
    QByteArray image = old.Build();
    const FixtureEntry old4 = old.Entry(4), old6 = old.Entry(6), old7 = old.Entry(7);
    FixtureEntry newer[2] = {
        fixtures::NamedEntry("BILDER", "NEW4").Date(22, 6, 26).Time(9, 4, 0).Position(47, 10, 300),
        fixtures::NamedEntry("BILDER", "NEW5").Date(22, 6, 26).Time(9, 5, 0).Position(47, 10, 300)};
    const QByteArray newerBytes[2] = {CarvingJpeg({160, 120, 44}), CarvingJpeg({96, 64, 55})};
    int32_t at = old4.startSector;
    for (int k = 0; k < 2; ++k) {
        fixtures::SetContentSectors(newer[k], at, newerBytes[k].size());
        image.replace(int64_t{at} * 512, newerBytes[k].size(), newerBytes[k]);
        image.replace(fixtures::EntryOffset(4 + k), kEntryRecordSize,
                      fixtures::EncodeEntryRecord(newer[k]));
        at = newer[k].endSector + 1;
    }
    // The newer pictures reach into picture 6, and end inside it.
    ASSERT_GT(newer[1].startSector, old6.startSector - 1);
    ASSERT_LT(newer[1].endSector, old6.endSector);
    image.replace(512 + 24, 4, fixtures::EncodeInt32LE(5));

    QTemporaryDir dir;
    const Recovered r = Recover(dir, image);
    EXPECT_EQ(r.run.exitCode, 3) << r.run.err.toStdString();
    EXPECT_TRUE(r.run.err.contains("3 record(s) past the entry count of 5 (entries 6 to 8)"))
        << r.run.err.toStdString();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.File(NameOf(i)), *old.Entry(i).content) << i;
    EXPECT_EQ(r.File(QStringLiteral("NEW4_2026-06-22_090400.jpg")), newerBytes[0]);
    EXPECT_EQ(r.File(QStringLiteral("NEW5_2026-06-22_090500.jpg")), newerBytes[1]);
    for (int i = 7; i <= 8; ++i) {
        const FixtureEntry e = old.Entry(i);
        EXPECT_EQ(r.File(NameOf(i)), *e.content) << i;
        EXPECT_TRUE(r.lines.contains(
            Line("ok", "past_count", i, e, e.content->size(), QDir(r.out).filePath(NameOf(i)))))
            << i << r.run.out.toStdString();
    }
    EXPECT_TRUE(r.lines.contains(
        Line("overwritten", "past_count", 6, old6, old6.content->size(), "(not written)")))
        << r.run.out.toStdString();
    EXPECT_EQ(r.Files().size(), 7) << r.Files().join(u' ').toStdString();
    EXPECT_EQ(old7.startSector, old6.endSector + 1);
}

// A rescue map with a bad sector inside picture 2, inside picture 12 and
// in TOC sector 4 (entries 9 to 12). Picture 2 is incomplete and written
// with zeros there, as extract --map writes it; 9 to 11 come back carved;
// 12 is carved whole in its structure and incomplete.
TEST(CliRecoverTest, ARescueMapMakesPicturesIncompleteAndTocSectorsUnreadable) {
    const CardImageBuilder card = Pictures(12);
    QByteArray image = card.Build();
    const int64_t inTwo = card.Entry(2).startSector + 3 + 1,
                  inTwelve = card.Entry(12).startSector + 5 + 1;
    RescueMap map(image.size());
    map.Mark(0, image.size(), BlockStatus::Finished);
    for (const int64_t sector : {int64_t{4}, inTwo, inTwelve}) {
        map.Mark((sector - 1) * 512, 512, BlockStatus::BadSector);
        ZeroSector(image, sector);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.map")), map.Format({})));
    const Recovered r =
        Recover(dir, image, {QStringLiteral("--map"), dir.filePath(QStringLiteral("card.map"))});
    EXPECT_EQ(r.run.exitCode, 3) << r.run.err.toStdString();
    EXPECT_TRUE(r.run.err.contains("entries 9 to 12: record_lost")) << r.run.err.toStdString();
    const FixtureEntry two = card.Entry(2);
    EXPECT_EQ(r.File(NameOf(2)), fixtures::ExtractedBytes(image, two));
    EXPECT_NE(r.File(NameOf(2)), *two.content);
    EXPECT_TRUE(r.lines.contains(Line("incomplete", "live", 2, two, two.content->size(), {})
                                     .replace(" bytes ", " bytes (512 missing) ") +
                                 QDir(r.out).filePath(NameOf(2)).toUtf8()))
        << r.run.out.toStdString();
    for (int i = 9; i <= 11; ++i) {
        const FixtureEntry e = card.Entry(i);
        EXPECT_EQ(r.File(QStringLiteral("recovered_%1.jpg").arg(e.startSector)), *e.content) << i;
    }
    const FixtureEntry twelve = card.Entry(12);
    const QString twelveName = QStringLiteral("recovered_%1.jpg").arg(twelve.startSector);
    EXPECT_EQ(r.File(twelveName), fixtures::ExtractedBytes(image, twelve));
    EXPECT_TRUE(r.lines.contains(
        Line("incomplete", "carved", std::nullopt, twelve, twelve.content->size(), {})
            .replace(" bytes ", " bytes (512 missing) ") +
        QDir(r.out).filePath(twelveName).toUtf8()))
        << r.run.out.toStdString();
    EXPECT_EQ(r.Files().size(), 12);
}

// info and image --map name recover when the card holds records past its
// count or has lost some; on a whole card they say nothing of it.
TEST(CliRecoverTest, InfoAndImageMapNameRecoverWhereItHelps) {
    CardImageBuilder lowered = Pictures(6);
    QByteArray pastCount = lowered.Build();
    pastCount.replace(512 + 24, 4, fixtures::EncodeInt32LE(4));
    QByteArray zeroedToc = Pictures(12).Build();
    ZeroSector(zeroedToc, 4);
    const struct {
        const char* name;
        QByteArray image;
        QByteArray told;  // empty: nothing of recover
    } cases[] = {
        {"whole", Pictures(6).Build(), {}},
        {"past the count", pastCount,
         "2 record(s) lie past the entry count of 4 (entries 5 to 6); 'gpscard-cli recover"},
        {"lost records", zeroedToc,
         "4 entries' records are lost (record unreadable or zeros, from entry 9 on); "
         "'gpscard-cli recover"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString card = dir.filePath(QStringLiteral("card.img"));
        ASSERT_TRUE(WriteAll(card, c.image));
        const CliRun info = RunCli({QStringLiteral("info"), card});
        const CliRun image =
            RunCli({QStringLiteral("image"), QStringLiteral("--map"), dir.filePath("r.map"),
                    QStringLiteral("-o"), dir.filePath("r.img"), card});
        for (const CliRun* run : {&info, &image}) {
            EXPECT_EQ(run->err.contains("recover"), !c.told.isEmpty())
                << c.name << run->err.toStdString();
            if (!c.told.isEmpty()) {
                EXPECT_TRUE(run->err.contains(c.told)) << c.name << run->err.toStdString();
            }
        }
        EXPECT_EQ(info.exitCode, 0) << c.name;
    }
}

// Two entries of one TOC sector lost hold the same picture: it is written
// once, the second copy is a duplicate; a named picture is never one.
TEST(CliRecoverTest, AnIdenticalCarvedPictureIsWrittenOnce) {
    CardImageBuilder card;
    for (int i = 1; i <= 8; ++i) card.Add(Picture(i));
    const QByteArray same = PictureBytes(20);
    card.Add(Picture(9).Content(same)).Add(Picture(10).Content(same));
    QByteArray image = card.Build();
    ZeroSector(image, 4);
    QTemporaryDir dir;
    const Recovered r = Recover(dir, image);
    EXPECT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    const FixtureEntry nine = card.Entry(9), ten = card.Entry(10);
    const QString name = QStringLiteral("recovered_%1.jpg").arg(nine.startSector);
    EXPECT_EQ(r.File(name), same);
    EXPECT_TRUE(r.lines.contains(
        Line("ok", "carved", std::nullopt, nine, same.size(), QDir(r.out).filePath(name))));
    EXPECT_TRUE(r.lines.contains(
        Line("duplicate", "carved", std::nullopt, ten, same.size(), "(not written)")))
        << r.run.out.toStdString();
    EXPECT_EQ(r.Files().size(), 9);
}

// With --geotag, a picture named by a record past the count carries that
// record's position, read back with exiftool, as a live one does.
TEST(CliRecoverTest, APictureNamedByARecordPastTheCountIsGeotaggedFromIt) {
    if (const QString missing = MissingTool({"exiftool"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    const CardImageBuilder card = Pictures(6);
    QByteArray image = card.Build();
    image.replace(512 + 24, 4, fixtures::EncodeInt32LE(4));
    QTemporaryDir dir;
    const Recovered r = Recover(dir, image, {QStringLiteral("--geotag")});
    EXPECT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    ASSERT_EQ(r.Files().size(), 6) << r.Files().join(u' ').toStdString();
    const ToolRun tags =
        RunTool("exiftool", {"-n", "-json", "-GPSLatitude", "-GPSLongitude", r.out});
    const QJsonArray rows = QJsonDocument::fromJson(tags.out).array();
    ASSERT_EQ(rows.size(), 6) << tags.out.toStdString();
    for (int i = 1; i <= 6; ++i) {
        const QString name = NameOf(i);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QJsonValue& v) {
            return v["SourceFile"].toString().endsWith(name);
        });
        ASSERT_NE(row, rows.end()) << i;
        EXPECT_NEAR(row->toObject()["GPSLatitude"].toDouble(), 48.0f + float(i) / 100, 1e-6) << i;
        EXPECT_NEAR(row->toObject()["GPSLongitude"].toDouble(), 11.5, 1e-6) << i;
    }
    // The line gives the card's bytes, not the tagged file's.
    const FixtureEntry six = card.Entry(6);
    EXPECT_TRUE(r.lines.contains(
        Line("ok", "past_count", 6, six, six.content->size(), QDir(r.out).filePath(NameOf(6)))))
        << r.run.out.toStdString();
}

}  // namespace
}  // namespace gpscard::testing
