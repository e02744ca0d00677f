// A folder of the map that stands as a link inside -C is never written
// through: refused with nothing written, or with --force replaced by a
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

// Makes a real map, swaps one of its folders for a link to a place outside it, and runs map again
// with and without --force. In both runs the link's target must stay as it was. Without --force
// the link itself must survive; with it a real folder must stand there and the map must be filled
// again. The listing helper includes hidden and system entries, so that hardly anything written
// into the target could go unseen.
QStringList AllIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST(CliMapLinksTest, ALinkedFolderIsRefusedOrWithForceReplaced) {
    const struct {
        const char* folder;
        bool toFile;  // the link points at a file, not a folder
    } links[] = {
        {"pictures", false},       {"thumbs", false}, {"leaflet", false},
        {"leaflet/images", false}, {"thumbs", true},
    };
    for (const auto& link : links) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(link.folder) + (link.toFile ? " to a file" : "") +
                         (force ? " --force" : ""));
            QTemporaryDir dir;
            const QString map = dir.filePath(QStringLiteral("m"));
            const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
            // The link replaces a folder of the map, while its target lies beside m, so anything
            // that turns up there came through the link.
            const QString linkPath = map + u'/' + QLatin1String(link.folder);
            QStringList args{"map", "--tiles", "none", "--range",
                             "2-3", "-C",      "m",    QStringLiteral(GPSCARD_DEMO_CARD_IMAGE)};
            // An earlier map, one of whose folders became a link.
            ASSERT_EQ(RunCli(args, dir.path()).exitCode, 0);
            // The folder has to go first, since QFile::link doesn't overwrite an existing name.
            // For leaflet this takes leaflet/images with it.
            ASSERT_TRUE(QDir(linkPath).removeRecursively());
            if (link.toFile) {
                ASSERT_TRUE(WriteAll(elsewhere, "mine"));
            } else {
                ASSERT_TRUE(QDir().mkpath(elsewhere));
            }
            ASSERT_TRUE(QFile::link(elsewhere, linkPath));

            // Added only now: the first run went into a missing folder and needed no force.
            if (force) args << QStringLiteral("--force");
            const CliRun run = RunCli(args, dir.path());
            // Checked before the two outcomes part, so it holds for the refusal and for the
            // replacement.
            if (link.toFile) {
                EXPECT_EQ(ReadAll(elsewhere), QByteArray("mine"));
            } else {
                EXPECT_TRUE(AllIn(elsewhere).isEmpty())
                    << AllIn(elsewhere).join(u' ').toStdString();
            }
            if (!force) {
                EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(
                    "m holds an earlier map; --force replaces it; nothing written\n"))
                    << run.err.toStdString();
                EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
                EXPECT_TRUE(QFileInfo(linkPath).isSymLink());
                continue;
            }
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            struct stat info {};
            // lstat looks at the entry itself. stat would follow a link to a folder and report a
            // folder, so a link left in place would pass.
            ASSERT_EQ(::lstat(QFile::encodeName(linkPath).constData(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_TRUE(QFileInfo(map + "/index.html").isFile());
            // Checked whichever folder was the link: for the thumbs cases this shows that the new
            // folder was filled, not just created.
            EXPECT_FALSE(AllIn(map + "/thumbs").isEmpty());
            EXPECT_FALSE(AllIn(map + "/leaflet/images").isEmpty());
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
