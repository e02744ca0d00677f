// gpscard-cli killed with SIGKILL at moments spread over a run, twenty
// times: over files of another card, no file under a final name is ever
// anything but a whole picture (or image) of one of the two cards, and no
// file being written is left beside them.
#include <gtest/gtest.h>
#include <signal.h>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <random>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// 60 pictures of 200 KiB, their bytes drawn from `seed`: two cards of the
// same names and sizes with other bytes.
CardImageBuilder KillCard(uint32_t seed) {
    std::mt19937 random(seed);
    CardImageBuilder card;
    for (int i = 0; i < 60; ++i) {
        QByteArray content(200 * 1024, '\0');
        for (char& c : content) c = char(random());
        card.Add(fixtures::NamedEntry("BILDER", "K" + QByteArray::number(i))
                     .Date(3, 4, 27)
                     .Content(content));
    }
    return card;
}

QStringList AllIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Runs the command to its end once, or kills it after `after` ms.
void RunOrKill(const QString& folder, const QStringList& args, int after) {
    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    process.setWorkingDirectory(folder);
    process.start(CliProgram(), args);
    ASSERT_TRUE(process.waitForStarted());
    if (process.waitForFinished(after >= 0 ? after : 60000)) return;
    ASSERT_GE(after, 0) << "the run did not end";
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(60000));
}

TEST(CliKillLoopTest, TwentyKillsLeaveNoBadFileAndNothingBeside) {
    QTemporaryDir dir;
    const CardImageBuilder cards[] = {KillCard(1), KillCard(2)};
    QMap<QString, QByteArray> pictures[2];
    QByteArray images[2];
    for (int c = 0; c < 2; ++c) {
        images[c] = cards[c].Build();
        ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("card%1.img").arg(c)), images[c]));
        for (int n = 1; n <= cards[c].EntriesAdded(); ++n) {
            const FixtureEntry e = cards[c].Entry(n);
            pictures[c][QString::fromLatin1(e.file) + "_2027-04-03_000000.jpg"] = *e.content;
        }
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString copies = dir.filePath(QStringLiteral("copies"));
    ASSERT_TRUE(QDir().mkpath(copies));
    const struct {
        const char* name;
        QStringList args;  // %1: the card
        QString folder;
    } commands[] = {
        {"extract --force", {"extract", "--force", "-C", out, "%1"}, out},
        {"image --force", {"image", "--force", "-o", copies + "/copy.img", "%1"}, copies},
    };
    std::mt19937 random(27);
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const auto args = [&](int card) {
            QStringList list = command.args;
            list.last() = dir.filePath(QStringLiteral("card%1.img").arg(card));
            return list;
        };
        // A whole run first, for the files to replace and the time a run takes.
        QElapsedTimer timer;
        timer.start();
        RunOrKill(dir.path(), args(0), -1);
        const int runMs = std::max<int>(int(timer.elapsed()), 20);
        for (int kill = 0; kill < 10; ++kill) {
            const int card = (kill + 1) % 2;
            const int after = std::uniform_int_distribution<int>(0, runMs)(random);
            SCOPED_TRACE(after);
            RunOrKill(dir.path(), args(card), after);
            for (QString name : AllIn(command.folder)) {
                const QByteArray bytes = ReadAll(command.folder + u'/' + name);
                // A kill between the two calls that put a file over an old
                // one leaves its short-lived name: the whole file, under
                // ".NAME.XXXXXX.part". Nothing that is being written stays.
                static const QRegularExpression shortLived(
                    QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}\\.part$"));
                if (const auto m = shortLived.match(name); m.hasMatch()) {
                    name = m.captured(1);
                }
                if (command.folder == out) {
                    EXPECT_TRUE(pictures[0].contains(name)) << name.toStdString();
                    EXPECT_TRUE(bytes == pictures[0].value(name) ||
                                bytes == pictures[1].value(name))
                        << name.toStdString();
                } else {
                    EXPECT_EQ(name, QStringLiteral("copy.img"));
                    EXPECT_TRUE(bytes == images[0] || bytes == images[1]) << name.toStdString();
                }
            }
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
