// gpscard-cli ended by signals: Ctrl-C, a kill, a closed terminal, and a
// second signal after the first.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// The used part of this card ends 4 GiB in; the file is sparse.
QString WriteHugeCard(const QString& path) {
    const FixtureEntry last = fixtures::NamedEntry("BILDER", "BIG").Sectors(100, 8388607, 513);
    const QByteArray head =
        CardImageBuilder().VolumeSize(2000000000).UsedBytes(2000000000).Add(last).Build();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    EXPECT_TRUE(file.resize(int64_t{8388608} * 512));
    return path;
}

TEST(CliProcessTest, CtrlCDuringImageLeavesNoFile) {
    // Ctrl-C, a kill and a closed terminal each end the copy: the old image it
    // was to replace stays, and no temporary file is left.
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        QTemporaryDir dir;
        const QString card = WriteHugeCard(dir.filePath(QStringLiteral("huge.img")));
        ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("copy.img")), "old"));
        QProcess process;
        process.setProcessEnvironment(CliEnvironment());
        process.setWorkingDirectory(dir.path());
        process.start(CliProgram(), {QStringLiteral("--progress"), QStringLiteral("image"),
                                     QStringLiteral("--force"), QStringLiteral("-o"),
                                     QStringLiteral("copy.img"), card});
        ASSERT_TRUE(process.waitForStarted());
        process.setReadChannel(QProcess::StandardError);
        QByteArray err;
        while (!err.contains("image: ") && process.waitForReadyRead(30000))
            err += process.readAllStandardError();
        ASSERT_TRUE(err.contains("image: ")) << err.toStdString();
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("copy.img"), QStringLiteral("huge.img")}));
        EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("copy.img"))), QByteArray("old"));
    }
}

// An extract of three pictures of 128 MiB each in a sparse image, under way
// once the first is written.
class ExtractUnderWayTest : public ::testing::Test {
protected:
    static constexpr int32_t kSectors = 262144;  // 128 MiB

    void SetUp() override {
        const QString card =
            WriteThreePictureCard(dir.filePath(QStringLiteral("card.img")), kSectors);
        ASSERT_FALSE(card.isEmpty());
        StartExtractUntilTheFirstPicture(process, dir.path(), card, err);
        ASSERT_TRUE(err.contains("extract: 1 of 3")) << err.toStdString();
    }

    QTemporaryDir dir;
    QProcess process;
    QByteArray err;
};

// Ctrl-C: the complete pictures stay whole, the one being written goes.
TEST_F(ExtractUnderWayTest, CtrlCKeepsTheCompletePictures) {
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 130);

    const QDir out(dir.filePath(QStringLiteral("out")));
    const QStringList left = out.entryList(QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_LT(left.size(), 3);
    for (const QString& name : left) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.endsWith(QStringLiteral(".jpg")));
        EXPECT_EQ(QFileInfo(out.filePath(name)).size(), int64_t{kSectors} * 512);
    }
    // What stdout named is what was kept.
    const QList<QByteArray> named = process.readAllStandardOutput().split('\n');
    EXPECT_EQ(named.size() - 1, left.size());
}

// The state letter of /proc/PID/stat: 'T' once a process is stopped.
char ProcessState(qint64 pid) {
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// Ctrl-C and a second signal after it, both there before the job can act on
// the first: held still by SIGSTOP, the program gets both at once when it
// goes on. The second ends it at once; the picture being written goes with
// it, the complete one stays.
TEST_F(ExtractUnderWayTest, ASecondSignalEndsItWithoutAPartialPicture) {
    const auto pid = static_cast<pid_t>(process.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    for (int i = 0; i < 6000 && ProcessState(pid) != 'T'; ++i) ::usleep(10000);
    ASSERT_EQ(ProcessState(pid), 'T');
    ::kill(pid, SIGINT);
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << process.exitCode();

    const QDir out(dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("P1_2000-00-00_000000.jpg")});
    EXPECT_EQ(QFileInfo(out.filePath(QStringLiteral("P1_2000-00-00_000000.jpg"))).size(),
              int64_t{kSectors} * 512);
}

// recover looking through 16 GiB of nothing (a sparse file with no
// Master-TOC) ends at Ctrl-C with 130, having written nothing.
TEST(CliProcessTest, CtrlCEndsRecoverWhileItLooksThroughTheCard) {
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("empty.img"));
    {
        QFile file(card);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(int64_t{16} << 30));
    }
    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    process.setWorkingDirectory(dir.path());
    process.start(CliProgram(),
                  {QStringLiteral("recover"), QStringLiteral("-C"), QStringLiteral("back"), card});
    ASSERT_TRUE(process.waitForStarted());
    process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    while (!err.contains("no Master-TOC") && process.waitForReadyRead(30000))
        err += process.readAllStandardError();
    ASSERT_TRUE(err.contains("no Master-TOC")) << err.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("back"))).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace gpscard::testing
