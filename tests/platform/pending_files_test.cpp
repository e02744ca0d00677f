// An interrupted command leaves no temporary file: whatever is being written
// can be removed from a signal handler.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "platform/core/output_file.h"
#include "platform/core/pending_files.h"

namespace gpscard {
namespace {

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

bool Touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("alt") == 3;
}

// Files being written, over old names too, have no name until complete:
// nothing of theirs is in the folder, and removing the pending files leaves
// the old files and the ones being written as they are.
TEST(PendingFiles, FilesBeingWrittenShowNothingThatCouldStayBehind) {
    QTemporaryDir dir;
    const QString kept = dir.filePath("karte.img");
    ASSERT_TRUE(Touch(kept));
    OutputFile image(kept);
    OutputFile unnamed(dir.filePath("GPS_5.gpx"));
    ASSERT_TRUE(image.Write("neu", 3));
    EXPECT_EQ(Entries(dir.path()), QStringList{"karte.img"});
    RemovePendingFiles();
    EXPECT_EQ(Entries(dir.path()), QStringList{"karte.img"});
    ASSERT_TRUE(image.Close());
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("neu"));
    EXPECT_EQ(Entries(dir.path()), QStringList{"karte.img"});
}

// The places of temporary files: a dropped one is no longer removed, and a
// later file that reuses its place is the only one removed.
TEST(PendingFiles, RemovingThemTakesThoseStillPendingOnly) {
    QTemporaryDir dir;
    const QByteArray dropped = QFile::encodeName(dir.filePath(".GPS_7.gpx.abc.part"));
    const QByteArray later = QFile::encodeName(dir.filePath(".GPS_8.gpx.def.part"));
    const QByteArray pending = QFile::encodeName(dir.filePath(".TOC_6.txt.ghi.part"));
    for (const QByteArray& path : {dropped, later, pending})
        ASSERT_TRUE(Touch(QFile::decodeName(path)));
    const int first = AddPendingFile(dropped.constData());
    ASSERT_GE(first, 0);
    DropPendingFile(first);
    const int reused = AddPendingFile(later.constData());
    ASSERT_GE(reused, 0);
    const int third = AddPendingFile(pending.constData());
    ASSERT_GE(third, 0);
    RemovePendingFiles();
    EXPECT_EQ(Entries(dir.path()), QStringList{".GPS_7.gpx.abc.part"});
    DropPendingFile(reused);
    DropPendingFile(third);
}

struct SignalCase {
    const char* name;
    int signal;
};

class PendingFilesSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(PendingFilesSignalTest, TheSignalRemovesThemAndStillEndsTheProgram) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("bild.jpg"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RemovePendingFilesOnSignals();
        OutputFile file(QString::fromUtf8(path));
        file.Write("halb", 4);
        ::raise(GetParam().signal);
        ::_exit(3);  // not reached when the signal ends the program
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    EXPECT_EQ(Entries(dir.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, PendingFilesSignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gpscard
