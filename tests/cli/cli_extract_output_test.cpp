// Where extract's files and lines go when the world around it is unkind: a
// reader of its output that leaves early, a cut image.
#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

QByteArray ManyPictureCard(int pictures) {
    CardImageBuilder card;
    for (int i = 0; i < pictures; ++i) {
        FixtureEntry e;
        e.folder = "BILDER";
        e.file = "P" + QByteArray::number(i);
        e.date = {1, 2, 27};
        e.content = QByteArray(100, char(i));
        card.Add(e);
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
    FixtureEntry e;
    e.folder = "BILDER";
    e.file = file;
    e.date = {1, 2, 27};
    QByteArray content(bytes, '\0');
    for (int i = 0; i < bytes; ++i) content[i] = static_cast<char>(i * 13 + file.size());
    e.content = content;
    return e;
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

}  // namespace
}  // namespace gpscard::testing
