// Where extract's files and lines go when the world around it is unkind: a
// reader of its output that leaves early.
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

}  // namespace
}  // namespace gpscard::testing
