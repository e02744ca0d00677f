// Where gpscard-cli map may write: a missing or empty folder, or an earlier
// map of its own with --force; any other folder is refused with exit
// status 1 and left exactly as it was, --force or not.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "cli/cli_runner.h"

namespace gpscard::testing {
namespace {

// Every path under `dir` with its size, to tell that nothing changed.
QStringList Listing(const QString& dir) {
    QStringList listing;
    // Hidden entries are listed as well, so a leftover dot file would show as a change.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        listing << QDir(dir).relativeFilePath(it.filePath()) + u' ' +
                       QString::number(it.fileInfo().size());
    }
    // QDirIterator promises no order, so two listings can be compared only once sorted.
    listing.sort();
    return listing;
}

// Makes the parent folders first, then writes the file; false if any of the steps fails, so
// callers can assert on it.
bool Touch(const QString& path, const QByteArray& bytes = "mine") {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// Each case builds one state of m, lists the whole temporary folder, runs map once and checks
// status and message. A success must also leave the page and a thumbnail, a refusal must leave the
// listing as it was.
TEST(CliMapFolderTest, WritesOnlyWhereNoUsersFileLies) {
    enum Before { Missing, Empty, UsersFiles, LikeARoot, EarlierMap, EarlierMapAndMore, AFile };
    const struct {
        const char* what;
        Before before;
        bool force;
        int status;
        // A part of what stderr must contain, not the whole of it.
        const char* said;
    } cases[] = {
        {"a missing folder", Missing, false, 0, "map in m: 58 of 58 pictures"},
        {"an empty folder", Empty, false, 0, "map in m: 58 of 58 pictures"},
        {"a folder of the user's photos", UsersFiles, false, 1,
         "m holds files that are no map of gpscard-cli (IMG_1.jpg, notes.txt); give a missing or "
         "empty folder; nothing written"},
        {"the user's photos, with --force", UsersFiles, true, 1, "holds files that are no map"},
        {"a folder like /", LikeARoot, true, 1, "(bin, etc, home, 2 more)"},
        {"an earlier map", EarlierMap, false, 1,
         "m holds an earlier map; --force replaces it; nothing written"},
        {"an earlier map, with --force", EarlierMap, true, 0, "map in m: 58 of 58 pictures"},
        {"an earlier map and a file of the user's", EarlierMapAndMore, true, 1, "(mine.txt)"},
        {"a file", AFile, true, 1, "m is no folder; nothing written"},
    };
    // A new temporary folder for each case, so no map or file of an earlier case decides the next
    // one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString m = dir.filePath(QStringLiteral("m"));
        const QStringList map{"map", "-C", "m", "--tiles", "none", GPSCARD_DEMO_CARD_IMAGE};
        switch (c.before) {
            case Missing:
                break;
            case Empty:
                ASSERT_TRUE(QDir().mkpath(m));
                break;
            case UsersFiles:
                ASSERT_TRUE(Touch(m + "/IMG_1.jpg") && Touch(m + "/notes.txt"));
                break;
            case LikeARoot:
                // Five folders, of which the message names the first three and counts the rest:
                // bin, etc, home, 2 more.
                for (const char* name : {"bin", "etc", "home", "tmp", "usr"})
                    ASSERT_TRUE(Touch(m + u'/' + name + "/x"));
                break;
            case EarlierMap:
            case EarlierMapAndMore:
                // The earlier map comes from the program itself, by the same command without
                // --force, so it is one that map recognises as its own.
                ASSERT_EQ(RunCli(map, dir.path()).exitCode, 0);
                if (c.before == EarlierMapAndMore) {
                    // This one file turns the forced run, which replaces a plain earlier map, into
                    // a refusal that names mine.txt.
                    ASSERT_TRUE(Touch(m + "/mine.txt"));
                }
                break;
            case AFile:
                // Here m itself becomes a regular file.
                ASSERT_TRUE(Touch(m));
                break;
        }
        // Taken after the setup and over the parent of m, so a file left beside m would be noticed
        // as well.
        const QStringList before = Listing(dir.path());
        const CliRun run = RunCli(c.force ? map + QStringList{"--force"} : map, dir.path());
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        if (c.status == 0) {
            // On success stdout holds the path of the page and nothing else; the count of pictures
            // goes to stderr.
            EXPECT_EQ(run.out, QByteArray("m/index.html\n"));
            EXPECT_TRUE(QFileInfo::exists(m + "/thumbs/IMG0001_2026-06-21_074101.jpg"));
        } else {
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_EQ(Listing(dir.path()), before);
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
