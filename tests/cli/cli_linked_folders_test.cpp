// A folder that map or extract fills inside -C and that stands there as a
// link is never written through: refused, or with --force replaced by a
// folder, whatever the link points at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"

namespace gpscard::testing {
namespace {

QStringList AllIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

const QStringList kMap{"map", "--tiles", "none", "--range", "2-3", "-C", "m"};
const QStringList kExtract{"extract", "--range", "2-3", "--name", "{date}/{file}.jpg", "-C", "m"};

TEST(CliLinkedFoldersTest, ALinkedFolderIsRefusedOrWithForceReplaced) {
    // map goes only into an earlier map of its own with --force; one of
    // whose folders became a link.
    const QByteArray earlierMap = "m holds an earlier map; --force replaces it; nothing written\n";
    const QByteArray extractRefusal =
        ": one of its folders is a link, which extract never writes through (--force puts a "
        "folder in its place)\n";
    const struct {
        QStringList command;
        const char* folder;  // below m/
        bool toFile;         // the link points at a file, not a folder
        int refusedStatus;
        QByteArray told;     // on stderr when refused
        const char* filled;  // a folder that holds files after a run with --force
    } cases[] = {
        {kMap, "pictures", false, 1, earlierMap, "pictures"},
        {kMap, "thumbs", false, 1, earlierMap, "thumbs"},
        {kMap, "leaflet", false, 1, earlierMap, "leaflet/images"},
        {kMap, "leaflet/images", false, 1, earlierMap, "leaflet/images"},
        {kMap, "thumbs", true, 1, earlierMap, "thumbs"},
        {kExtract, "2026-06-21", false, 3, "m/2026-06-21/IMG0001.jpg" + extractRefusal,
         "2026-06-21"},
        {kExtract, "2026-06-21", true, 3, "m/2026-06-21/IMG0001.jpg" + extractRefusal,
         "2026-06-21"},
    };
    for (const auto& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(c.command.first().toStdString() + " " + c.folder +
                         (c.toFile ? " to a file" : "") + (force ? " --force" : ""));
            QTemporaryDir dir;
            const QString map = dir.filePath(QStringLiteral("m"));
            const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
            const QString linkPath = map + u'/' + QLatin1String(c.folder);
            QStringList args = c.command;
            args << QStringLiteral(GPSCARD_DEMO_CARD_IMAGE);
            // An earlier run, one of whose folders became a link.
            ASSERT_EQ(RunCli(args, dir.path()).exitCode, 0);
            ASSERT_TRUE(QDir(linkPath).removeRecursively());
            if (c.toFile) {
                ASSERT_TRUE(WriteAll(elsewhere, "mine"));
            } else {
                ASSERT_TRUE(QDir().mkpath(elsewhere));
            }
            ASSERT_TRUE(QFile::link(elsewhere, linkPath));

            if (force) args << QStringLiteral("--force");
            const CliRun run = RunCli(args, dir.path());
            if (c.toFile) {
                EXPECT_EQ(ReadAll(elsewhere), QByteArray("mine"));
            } else {
                EXPECT_TRUE(AllIn(elsewhere).isEmpty())
                    << AllIn(elsewhere).join(u' ').toStdString();
            }
            if (!force) {
                EXPECT_EQ(run.exitCode, c.refusedStatus) << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(c.told)) << run.err.toStdString();
                EXPECT_TRUE(QFileInfo(linkPath).isSymLink());
                continue;
            }
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(linkPath).constData(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_FALSE(AllIn(map + u'/' + QLatin1String(c.filled)).isEmpty());
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
