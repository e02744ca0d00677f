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

TEST(PendingFiles, RemovingThemTakesTheTemporaryFilesAndLeavesTheOldOnes) {
    QTemporaryDir dir;
    const QString kept = dir.filePath("karte.img");
    const QString listed = dir.filePath("TOC_5.txt");
    for (const QString& path : {kept, listed}) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
    }
    OutputFile image(kept);
    OutputFile listing(listed);
    // A new name's file has no name of its own until complete.
    OutputFile unnamed(dir.filePath("GPS_5.gpx"));
    ASSERT_TRUE(image.Write("neu", 3));
    ASSERT_EQ(Entries(dir.path()).size(), 4);
    RemovePendingFiles();
    EXPECT_EQ(Entries(dir.path()), (QStringList{"TOC_5.txt", "karte.img"}));
    // What was removed can't be put under the final name any more.
    EXPECT_FALSE(image.Close());
    EXPECT_FALSE(listing.Close());
    for (const QString& path : {kept, listed}) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("alt"));
    }
}

TEST(PendingFiles, AClosedOrDroppedFileIsNoLongerPending) {
    QTemporaryDir dir;
    const QString path = dir.filePath("TOC_6.txt");
    {
        OutputFile file(path);
        ASSERT_TRUE(file.Write("x", 1));
        ASSERT_TRUE(file.Close());
    }
    // Old files under these names: the new ones go to named temporary files.
    for (const char* name : {"GPS_7.gpx", "GPS_8.gpx"}) {
        QFile old(dir.filePath(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
    }
    { OutputFile dropped(dir.filePath("GPS_7.gpx")); }
    // A later file that happens to reuse a place is the only one removed.
    OutputFile later(dir.filePath("GPS_8.gpx"));
    ASSERT_EQ(Entries(dir.path()).size(), 4);
    RemovePendingFiles();
    EXPECT_EQ(Entries(dir.path()), (QStringList{"GPS_7.gpx", "GPS_8.gpx", "TOC_6.txt"}));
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
