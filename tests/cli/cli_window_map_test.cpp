// The window's "Karte erstellen" and gpscard-cli map write the same folder:
// the same files under pictures/ and thumbs/, byte for byte, and the same
// data.js. What the window leaves out on purpose is not compared: it has
// none of the command line's options (--range, --tiles, --geotag,
// --sidecar, --tz, --force), so it always maps the whole card on
// OpenStreetMap's tiles with the pictures as the card holds them, and its
// track.gpx names the program without a version as its creator (and, as
// every GPX, the time it was made). Both runs here use the command line's
// defaults, which are the window's.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "cli/cli_runner.h"
#include "cli/fat_folder.h"
#include "pictures/picture_cards.h"

namespace gpscard::testing {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under `folder`/`sub`, by its path relative to `folder`.
std::map<QString, QByteArray> FilesUnder(const QString& folder, const QString& sub) {
    std::map<QString, QByteArray> files;
    QDirIterator it(QDir(folder).filePath(sub), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = ReadAll(path);
    }
    return files;
}

std::string Names(const std::map<QString, QByteArray>& files) {
    QStringList names;
    for (const auto& [name, bytes] : files) names << name;
    return names.join(u'\n').toStdString();
}

// The same names under `sub` in both folders, each with the same bytes;
// gives how many there are.
size_t ExpectSameFiles(const QString& window, const QString& cli, const QString& sub) {
    const std::map<QString, QByteArray> ours = FilesUnder(window, sub);
    const std::map<QString, QByteArray> theirs = FilesUnder(cli, sub);
    EXPECT_EQ(Names(theirs), Names(ours));
    for (const auto& [name, bytes] : ours) {
        const auto other = theirs.find(name);
        if (other != theirs.end()) {
            EXPECT_TRUE(other->second == bytes) << name.toStdString();
        }
    }
    return ours.size();
}

FixtureEntry Picture(const QByteArray& name, const QByteArray& content, uint8_t minute) {
    FixtureEntry e = fixtures::NamedEntry("BILDER", name).Date(5, 1, 27).Time(10, minute);
    e.content = content;
    return e;
}

// Names that differ only in case, one name twice, a picture that is no
// JPEG, one without a position (named in markup, which FAT refuses: its
// "<" and ">"), a text entry, and a clock that goes back.
QByteArray CraftedMapCard(const QByteArray& unplacedName) {
    return CardImageBuilder()
        .Label("MAP<&>")
        .Add(fixtures::NamedEntry("INIT", "START").Date(5, 1, 27).Time(9, 59))
        .Add(Picture("IMG0001", QuadrantJpeg(640, 480), 1).Position(47.5f, 11.25f, 700))
        .Add(Picture("img0001", QuadrantJpeg(200, 300), 1).Position(47.51f, 11.26f, 720))
        .Add(Picture("IMG0001", TinyJpeg(), 1).Position(47.52f, 11.27f, 690))
        .Add(Picture(unplacedName, QuadrantJpeg(100, 50), 2))
        .Add(Picture("BROKEN", QByteArray(900, 'x'), 3).Position(47.6f, 11.3f, 800))
        .Add(fixtures::NamedEntry("TEXT", "NOTE")
                 .Date(5, 1, 27)
                 .Time(10, 4)
                 .Position(47.7f, 11.4f, 810))
        .Add(Picture("BACK", QuadrantJpeg(320, 240), 0).Position(47.4f, 11.2f, 650))
        .Build();
}

QByteArray CraftedCard() { return CraftedMapCard("<b>&"); }
QByteArray CraftedFatCard() { return CraftedMapCard("B&W"); }
QByteArray DemoCard() { return ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE)); }
// The demo card cut short inside a picture, with pictures past the cut.
QByteArray CutDemoCard() { return DemoCard().left(1200000); }

struct MapCase {
    const char* name;
    QByteArray (*card)();
    bool onFat;  // into a folder that folds case
};

class CliWindowMapTest : public FormTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(CliWindowMapTest, BothFacesWriteTheSamePicturesThumbnailsAndData) {
    const QByteArray card = GetParam().card();
    ASSERT_GT(card.size(), 1024);
    std::optional<FatFolder> fat;
    QString base = dir.path();
    if (GetParam().onFat) {
        fat.emplace(dir.path());
        if (!fat->Problem().isEmpty()) GTEST_SKIP() << fat->Problem().toStdString();
        base = fat->Path();
    }
    QString window = base + QStringLiteral("/window");
    const QString cli = base + QStringLiteral("/cli");
    ASSERT_TRUE(QDir().mkpath(window));

    TForm1& f = UseCard(card, true);
    dialogs.answers.push_back(window);
    UserClick(f.Button12);
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join(u'|').toStdString();
    // The window's map stands in a folder of its own inside the chosen one.
    const QStringList made = QDir(window).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(u'|').toStdString();
    window += u'/' + made.front();

    const QString image = dir.filePath(QStringLiteral("card.img"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(card), card.size());
    file.close();
    const CliRun run = RunCli({QStringLiteral("map"), QStringLiteral("-C"), cli, image});
    ASSERT_FALSE(run.crashed);

    const size_t pictures = ExpectSameFiles(window, cli, QStringLiteral("pictures"));
    ASSERT_GT(pictures, 0u);
    EXPECT_GT(ExpectSameFiles(window, cli, QStringLiteral("thumbs")), 0u);
    const QByteArray data = ReadAll(window + QStringLiteral("/data.js"));
    ASSERT_TRUE(data.startsWith("var GPSCARD_MAP = ")) << data.left(80).constData();
    EXPECT_EQ(ReadAll(cli + QStringLiteral("/data.js")), data);

    // Every picture the page links has a file of its own, however the
    // folder spells names.
    EXPECT_EQ(qsizetype(pictures), data.count("\"file\":\"pictures/"));
}

INSTANTIATE_TEST_SUITE_P(Cards, CliWindowMapTest,
                         ::testing::Values(MapCase{"demo", DemoCard, false},
                                           MapCase{"demo_cut_short", CutDemoCard, false},
                                           MapCase{"crafted", CraftedCard, false},
                                           MapCase{"crafted_on_fat", CraftedFatCard, true}),
                         [](const auto& c) { return std::string(c.param.name); });

// The card is opened and its entries read once: on a cut image each
// problem is told once, and the pictures the source still holds are mapped.
TEST(CliMapTest, ACutCardTellsEachProblemOnce) {
    QTemporaryDir dir;
    const QByteArray card = CutDemoCard();
    QFile file(dir.filePath(QStringLiteral("cut.img")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(card), card.size());
    file.close();
    const CliRun run = RunCli({"map", "-C", "m", "--tiles", "none", "cut.img"}, dir.path());
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_EQ(run.err.count("short_source:"), 1) << run.err.toStdString();
    const QList<QByteArray> lines = run.err.split('\n');
    EXPECT_EQ(std::set<QByteArray>(lines.begin(), lines.end()).size(), size_t(lines.size()))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("entry 39: sectors_outside:")) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("m/thumbs/IMG0001_2026-06-21_074101.jpg")));
    EXPECT_EQ(run.out, QByteArray("m/index.html\n"));
}

// A thumbnail that can't be written ends the run, before the page: no
// index.html that would show a map without it.
TEST(CliMapTest, AThumbnailThatCantBeWrittenEndsTheRun) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("card.img")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray card = CraftedCard();
    ASSERT_EQ(file.write(card), card.size());
    file.close();
    // An earlier map whose thumbnail's name a folder took meanwhile.
    RunCli({"map", "-C", "m", "--tiles", "none", "card.img"}, dir.path());
    const QString thumb = QStringLiteral("m/thumbs/IMG0001_2027-01-05_100100.jpg");
    ASSERT_TRUE(QFile::remove(dir.filePath(thumb)));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("m/index.html"))));
    ASSERT_TRUE(QDir(dir.path()).mkpath(thumb));
    const CliRun run =
        RunCli({"map", "-C", "m", "--force", "--tiles", "none", "card.img"}, dir.path());
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // With the system's reason, as for a picture.
    EXPECT_TRUE(run.err.contains("cannot write " + thumb.toUtf8() + ": ")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("m/index.html"))));
}

}  // namespace
}  // namespace gpscard::testing
