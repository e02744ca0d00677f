// Where extract's files and lines go when the world around it is unkind: a
// reader of its output that leaves early, a cut image, a name that can't be
// made, a second run into the same folder, FAT.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <utility>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "cli/fat_folder.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

QByteArray ManyPictureCard(int pictures) {
    CardImageBuilder card;
    for (int i = 0; i < pictures; ++i) {
        card.Add(fixtures::NamedEntry("BILDER", "P" + QByteArray::number(i))
                     .Date(1, 2, 27)
                     .Content(QByteArray(100, char(i))));
    }
    return card.Build();
}

// The README's `extract | head -3`: the three lines come, every picture is
// written all the same, and the exit status is the one of a run without
// the pipe.
TEST(CliExtractOutputTest, AReaderThatLeavesEarlyEndsNoJob) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), ManyPictureCard(4000)));
    QProcess shell;
    shell.setProcessEnvironment(CliEnvironment());
    shell.setWorkingDirectory(dir.path());
    shell.start(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"),
         QStringLiteral("\"$0\" extract -C out card.img | head -3; echo \"${PIPESTATUS[0]}\""),
         CliProgram()});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QList<QByteArray> lines = shell.readAllStandardOutput().split('\n');
    ASSERT_EQ(lines.size(), 5) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QByteArray("out/P0_2027-02-01_000000.jpg"));
    EXPECT_EQ(lines[3], QByteArray("0"));
    EXPECT_TRUE(shell.readAllStandardError().isEmpty());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files).size(), 4000);
}

FixtureEntry Picture(const QByteArray& file, int bytes) {
    return fixtures::NamedEntry("BILDER", file)
        .Date(1, 2, 27)
        .Content(fixtures::PatternBytes(bytes, 13, static_cast<int>(file.size())));
}

// An image cut short two sectors into the first picture: the second lies
// wholly outside. A file under a picture's name is a whole picture, but
// where asked for what there is; --skip-existing takes only whole ones.
TEST(CliExtractOutputTest, ACutImageGivesNoPartOfAPictureUnasked) {
    CardImageBuilder builder;
    builder.Add(Picture("ONE", 1500)).Add(Picture("TWO", 700));
    const QByteArray whole = builder.Build();
    const FixtureEntry one = builder.Entry(1);
    const QByteArray cut = whole.left(int64_t{one.startSector} * 512 + 1024);
    const QString oneName = QStringLiteral("ONE_2027-02-01_000000.jpg");
    const QString twoName = QStringLiteral("TWO_2027-02-01_000000.jpg");
    const QByteArray outside = "entry 2: sectors_outside: sectors ";
    const struct {
        const char* name;
        QByteArray image;
        QStringList options;
        int exitCode;
        QList<QByteArray> errHas;
        QByteArray oneHolds, twoHolds;  // empty: no file
    } steps[] = {
        {"cut",
         cut,
         {},
         3,
         {"entry 1: sectors_outside: the source ends inside sectors", outside},
         {},
         {}},
        {"cut, kept", cut, {"--keep-incomplete"}, 3, {outside}, one.content->left(1024), {}},
        {"whole, the cut one kept",
         whole,
         {"--skip-existing"},
         3,
         {"entry 1: not_written: out/ONE_2027-02-01_000000.jpg exists (but not with the "
          "picture's size"},
         one.content->left(1024),
         *builder.Entry(2).content},
        {"whole, forced", whole, {"--force"}, 0, {}, *one.content, *builder.Entry(2).content},
        {"whole, all there",
         whole,
         {"--skip-existing"},
         0,
         {},
         *one.content,
         *builder.Entry(2).content},
    };
    QTemporaryDir dir;
    const QDir out(dir.filePath(QStringLiteral("out")));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), step.image));
        const CliRun run =
            RunCli(QStringList{"extract", "-C", "out"} + step.options + QStringList{"card.img"},
                   dir.path());
        EXPECT_EQ(run.exitCode, step.exitCode) << run.err.toStdString();
        for (const QByteArray& has : step.errHas)
            EXPECT_TRUE(run.err.contains(has)) << run.err.toStdString();
        if (step.errHas.isEmpty()) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
        EXPECT_EQ(out.exists(oneName), !step.oneHolds.isEmpty());
        EXPECT_EQ(out.exists(twoName), !step.twoHolds.isEmpty());
        if (!step.oneHolds.isEmpty()) {
            EXPECT_TRUE(ReadAll(out.filePath(oneName)) == step.oneHolds);
        }
        if (!step.twoHolds.isEmpty()) {
            EXPECT_TRUE(ReadAll(out.filePath(twoName)) == step.twoHolds);
        }
        // Nothing but the pictures in the folder: no temporary file, no probe.
        for (const QString& name :
             out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            EXPECT_TRUE(name == oneName || name == twoName) << name.toStdString();
        }
    }
}

FixtureEntry At(const QByteArray& file, uint8_t second, int bytes) {
    return Picture(file, bytes).Time(0, 0, second).Position(48.25f, 11.5f);
}

QStringList Paths(const QByteArray& out) {
    QStringList paths = QString::fromUtf8(out).split(u'\n');
    if (!paths.isEmpty() && paths.last().isEmpty()) paths.removeLast();
    return paths;
}

// Entries 2 and 3 share name and second: the second of them is _2 whatever
// --range takes, and the GPX and the map link each entry to the file
// extract wrote for it.
TEST(CliExtractOutputTest, NamesAreTheSameWhateverTheRange) {
    QTemporaryDir dir;
    CardImageBuilder card;
    card.Add(At("A", 1, 300)).Add(At("SAME", 5, 400)).Add(At("SAME", 5, 500)).Add(At("B", 9, 200));
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), card.Build()));
    const QString second = QStringLiteral("pics/SAME_2027-02-01_000005.jpg");
    const QString third = QStringLiteral("pics/SAME_2027-02-01_000005_2.jpg");
    const struct {
        const char* range;
        QStringList written;
    } cases[] = {{"3", {third}}, {"2-3", {second, third}}, {"2", {second}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        QDir(dir.filePath(QStringLiteral("pics"))).removeRecursively();
        const CliRun run =
            RunCli({"extract", "-C", "pics", "--range", c.range, "card.img"}, dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(Paths(run.out), c.written);
        for (const QString& path : c.written) {
            const int n = path == third ? 3 : 2;
            EXPECT_TRUE(ReadAll(dir.filePath(path)) == *card.Entry(n).content) << n;
        }
    }
    const CliRun gpx = RunCli({"gpx", "--links-to", "pics", "card.img"}, dir.path());
    EXPECT_EQ(gpx.exitCode, 0) << gpx.err.toStdString();
    for (const QString& path : {second, third})
        EXPECT_TRUE(gpx.out.contains("<link href=\"" + path.toUtf8() + "\"/>"))
            << gpx.out.toStdString();
    // The map of entry 3 alone names its picture as extract does (the
    // bytes are no JPEG, so it has no thumbnail).
    const CliRun map =
        RunCli({"map", "-C", "m", "--range", "3", "--tiles", "none", "card.img"}, dir.path());
    EXPECT_EQ(map.exitCode, 3) << map.err.toStdString();
    EXPECT_TRUE(map.err.contains("entry 3: no_thumbnail: m/pictures/SAME_2027-02-01_000005_2.jpg"))
        << map.err.toStdString();
    const QString mapped = QStringLiteral("m/pictures/SAME_2027-02-01_000005_2.jpg");
    EXPECT_TRUE(ReadAll(dir.filePath(mapped)) == *card.Entry(3).content);
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("m/data.js")))
                    .contains("\"file\":\"pictures/SAME_2027-02-01_000005_2.jpg\""));
}

// A folder under one picture's name: that picture is told, with the
// reason, and the others are written.
TEST(CliExtractOutputTest, APictureThatCantBeMadeEndsNoRun) {
    QTemporaryDir dir;
    CardImageBuilder card;
    card.Add(At("ONE", 1, 300)).Add(At("TWO", 2, 400));
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), card.Build()));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out/ONE_2027-02-01_000001.jpg")));
    const CliRun run = RunCli({"extract", "--force", "-C", "out", "card.img"}, dir.path());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, QByteArray("gpscard-cli: card.img: entry 1: not_written: "
                                  "out/ONE_2027-02-01_000001.jpg: a folder stands under that "
                                  "name\n"));
    EXPECT_EQ(Paths(run.out), QStringList{QStringLiteral("out/TWO_2027-02-01_000002.jpg")});
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("out/TWO_2027-02-01_000002.jpg"))) ==
                *card.Entry(2).content);
}

// A pattern with folders: they are made below -C DIR as needed, a picture
// whose folder is a file is told and the others written, and a pattern
// that would leave DIR is refused before anything is read.
TEST(CliExtractOutputTest, APatternsFoldersAreMadeBelowTheFolder) {
    QTemporaryDir dir;
    CardImageBuilder card;
    card.Add(At("ONE", 1, 300)).Add(At("TWO", 2, 400).Date(3, 4, 27));
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), card.Build()));
    const CliRun run = RunCli(
        {"extract", "-C", "out", "--name", "{date}/{file}/{time}.jpg", "card.img"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList written{QStringLiteral("out/2027-02-01/ONE/000001.jpg"),
                              QStringLiteral("out/2027-04-03/TWO/000002.jpg")};
    EXPECT_EQ(Paths(run.out), written);
    for (int n : {1, 2})
        EXPECT_TRUE(ReadAll(dir.filePath(written[n - 1])) == *card.Entry(n).content) << n;

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("again")));
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("again/2027-02-01")), "a file"));
    const CliRun blocked =
        RunCli({"extract", "-C", "again", "--name", "{date}/{file}.jpg", "card.img"}, dir.path());
    EXPECT_EQ(blocked.exitCode, 3);
    EXPECT_EQ(blocked.err, QByteArray("gpscard-cli: card.img: entry 1: not_written: "
                                      "again/2027-02-01/ONE.jpg: a file stands where one of "
                                      "its folders would be\n"));
    EXPECT_EQ(Paths(blocked.out), QStringList{QStringLiteral("again/2027-04-03/TWO.jpg")});

    for (const char* pattern : {"../{file}.jpg", "/tmp/{file}.jpg", "a//{file}.jpg"}) {
        SCOPED_TRACE(pattern);
        const CliRun refused =
            RunCli({"extract", "-C", "third", "--name", pattern, "card.img"}, dir.path());
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("third"))));
    }
}

// Two runs into one folder at once, without --force: each file is written
// by one of them, the other tells it as existing; none is written twice.
TEST(CliExtractOutputTest, TwoRunsIntoOneFolderNeverReplaceEachOther) {
    QTemporaryDir dir;
    const QByteArray image = ManyPictureCard(1500);
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), image));
    QProcess runs[2];
    for (QProcess& run : runs) {
        run.setProcessEnvironment(CliEnvironment());
        run.setWorkingDirectory(dir.path());
        run.start(CliProgram(), {"extract", "-C", "out", "card.img"});
    }
    QSet<QString> written;
    int told = 0;
    for (QProcess& run : runs) {
        ASSERT_TRUE(run.waitForFinished(60000));
        for (const QString& path : Paths(run.readAllStandardOutput())) {
            EXPECT_FALSE(written.contains(path)) << path.toStdString();
            written.insert(path);
        }
        const QByteArray err = run.readAllStandardError();
        told += int(err.count(" exists ("));
        EXPECT_EQ(err.count(" exists ("), err.count('\n')) << err.toStdString();
    }
    EXPECT_EQ(written.size(), 1500);
    EXPECT_EQ(told, 1500);
    const QDir out(dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1500);
    EXPECT_TRUE(ReadAll(out.filePath(QStringLiteral("P7_2027-02-01_000000.jpg"))) ==
                QByteArray(100, char(7)));
}

// On FAT a name FAT refuses is told and the run goes on; names that differ
// only in case get _2 instead of replacing each other.
TEST(CliExtractOutputTest, OnFatNamesThatFoldTogetherGetNumbers) {
    QTemporaryDir dir;
    const FatFolder fat(dir.path());
    if (!fat.Problem().isEmpty()) GTEST_SKIP() << fat.Problem().toStdString();
    CardImageBuilder card;
    card.Add(At("A:B", 1, 300))
        .Add(At("IMG0001", 2, 400))
        .Add(At("img0001", 2, 500))
        .Add(At("IMG0002", 3, 600));
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card.img")), card.Build()));
    const QString out = fat.Path() + "/out";
    const CliRun run = RunCli({"extract", "-C", out, "card.img"}, dir.path());
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("gpscard-cli: card.img: entry 1: not_written: " + out.toUtf8() +
                                   "/A:B_2027-02-01_000001.jpg: "))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    const QStringList names{"IMG0001_2027-02-01_000002.jpg", "img0001_2027-02-01_000002_2.jpg",
                            "IMG0002_2027-02-01_000003.jpg"};
    QStringList expected;
    for (const QString& name : names) expected << out + u'/' + name;
    EXPECT_EQ(Paths(run.out), expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ReadAll(expected[i]) == *card.Entry(i + 2).content) << i;
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              3);
}

}  // namespace
}  // namespace gpscard::testing
