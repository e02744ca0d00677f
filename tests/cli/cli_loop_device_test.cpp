// gpscard-cli over a real block device: a loop device, as a card reader
// shows one.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <map>

#include "card/card_layout.h"
#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"
#include "support/private_bus.h"

namespace gpscard::testing {
namespace {

// A read-only loop device over the demo card, as a card reader shows it.
class CliLoopDeviceTest : public FormTest {
protected:
    void TearDown() override {
        Detach();
        FormTest::TearDown();
    }
    // Sets `loop` to a loop device over `file`; the error when there is none.
    QString Attach(const QString& file, bool readOnly = true) {
        QProcess losetup;
        QStringList args{QStringLiteral("-f"), QStringLiteral("--show"), file};
        if (readOnly) args.prepend(QStringLiteral("-r"));
        losetup.start(QStringLiteral("losetup"), args);
        if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
            return QStringLiteral("no loop device: ") + losetup.readAllStandardError();
        loop = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
        return {};
    }
    void Detach() {
        if (!loop.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), loop});
        loop.clear();
    }
    QString loop;
};

TEST_F(CliLoopDeviceTest, ImageOfADeviceGivesTheBytesOfImageErstellen) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
    const QString card =
        WriteFile(QStringLiteral("demo.img"), ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE)));
    if (const QString problem = Attach(card); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    ASSERT_TRUE(loop.startsWith(QStringLiteral("/dev/loop")));

    drives.items.push_back(DriveItem{loop, DriveKind::Removable, loop});
    drives.initial = 0;
    dialogs.answers.push_back(dir.filePath(QStringLiteral("fenster")));
    UserClick(Form().Button8);
    const QByteArray window = ReadAll(dir.filePath(QStringLiteral("fenster.img")));
    ASSERT_GT(window.size(), 4096);

    const CliRun run =
        RunCli({QStringLiteral("image"), QStringLiteral("-o"), QStringLiteral("cli.img"), loop},
               dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("cli.img"))), window);
    // The card's own bytes, up to the end of its last file.
    EXPECT_EQ(window, ReadAll(card).left(window.size()));
}

// --auto takes the first drive that can hold a card and whose Master-TOC
// shows one: here a loop device, which the stand-in udisks2 service on a
// private system bus calls a USB card reader, or a fixed disk.
TEST_F(CliLoopDeviceTest, AutoFindsTheCardReaderThatHoldsACard) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
    const QByteArray demo = ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE));
    // The demo card with the size field of a card of 2 GiB or 4 GiB: the
    // field's top bit is set.
    const auto sized = [&demo](uint32_t volume) {
        QByteArray card = demo;
        card.replace(512 + 16, 4, fixtures::EncodeInt32LE(static_cast<int32_t>(volume)));
        return card;
    };
    QByteArray text;
    while (text.size() < 64 * 1024) text += "Plain text, as a README holds it.\n";
    text.truncate(64 * 1024);  // a loop device ends at a whole sector
    constexpr int64_t k64GiB = int64_t{64} << 30;
    const struct {
        const char* name;
        QByteArray bytes;
        int64_t sparseSize;  // the file made this long, sparse; 0: as the bytes
        bool cardReader;
        int exitCode;
        const char* cardColumn;  // what `devices` says of the drive
    } cases[] = {
        {"a card in a card reader", demo, 0, true, 0, "yes"},
        {"a card of 2 GiB in a card reader", sized((1u << 31) + 5), 0, true, 0, "yes"},
        {"a card of 4 GiB in a card reader", sized(0xFFFFFFFFu - 511), 0, true, 0, "yes"},
        {"a card of 4 GiB on a 64 GiB reader", sized(0xFFFFFFFFu - 511), k64GiB, true, 0, "yes"},
        {"a blank disk in a card reader", QByteArray(1024 * 1024, '\0'), 0, true, 1, "no"},
        {"a blank 64 GiB disk in a card reader", QByteArray(512, '\0'), k64GiB, true, 1, "no"},
        {"a text file in a card reader", text, 0, true, 1, "no"},
        {"a card on a fixed disk", demo, 0, false, 1, "no"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteFile(QStringLiteral("auto.img"), c.bytes);
        if (c.sparseSize > 0) {
            ASSERT_TRUE(QFile::resize(file, c.sparseSize));
        }
        if (const QString problem = Attach(file); !problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();

        PrivateBus bus;
        ASSERT_FALSE(bus.Address().isEmpty()) << bus.Problem().toStdString();
        FakeUdisksSetup setup;
        setup.device = loop;
        setup.file = file;
        setup.removable = c.cardReader;
        setup.connectionBus = c.cardReader ? QStringLiteral("usb") : QString();
        ASSERT_TRUE(bus.StartUdisks(setup)) << bus.Problem().toStdString();
        const QByteArray before = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().toUtf8());
        const CliRun found = RunCli({QStringLiteral("--auto"), QStringLiteral("info")});
        const CliRun named = RunCli({QStringLiteral("info"), loop});
        const CliRun devices = RunCli({QStringLiteral("devices")});
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", before);

        // Only a drive that can hold a card is read for one.
        EXPECT_EQ(devices.exitCode, 0) << devices.err.toStdString();
        // The machine's other drives are listed too.
        const QList<QByteArray> rows = devices.out.split('\n');
        EXPECT_EQ(rows[0], QByteArray("path\tsize\tmodel\tremovable\tcard"));
        QList<QByteArray> row;
        for (const QByteArray& line : rows)
            if (line.startsWith(loop.toUtf8() + '\t')) row = line.split('\t');
        ASSERT_EQ(row.size(), 5) << devices.out.toStdString();
        EXPECT_EQ(row[1], QByteArray::number(QFileInfo(file).size()));
        EXPECT_EQ(row[3], QByteArray(c.cardReader ? "yes" : "no"));
        EXPECT_EQ(row[4], QByteArray(c.cardColumn));

        EXPECT_EQ(found.exitCode, c.exitCode) << found.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_EQ(found.out, named.out);
            EXPECT_FALSE(found.out.isEmpty());
        } else {
            EXPECT_TRUE(found.out.isEmpty());
            EXPECT_TRUE(found.err.contains("--auto: no drive holds a card"))
                << found.err.toStdString();
        }
        Detach();
    }
}

// A card whose second TOC sector can't be read (reads of it fail as on a
// damaged card): every loop over the entries goes on past the eight records
// it holds, takes them as empty and tells them.
TEST_F(CliLoopDeviceTest, ATocSectorThatCantBeReadIsToldAsUnreadableEntries) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
    const QString card =
        WriteFile(QStringLiteral("demo.img"), ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE)));
    if (const QString problem = Attach(card); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    // Without the failing reads the card has no problem.
    const CliRun plain = RunCli({QStringLiteral("list"), loop});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_GT(plain.out.count('\n'), 16);
    ASSERT_EQ(LocateEntry(9).sector, 4);
    ASSERT_EQ(LocateEntry(16).sector, 4);
    const QProcessEnvironment env = FailingReadEnvironment(loop, 4);
    const QByteArray told = "gpscard-cli: " + loop.toUtf8() +
                            ": entry_unreadable: 8 entry record(s) from entry 9 to 16 could not "
                            "be read; taken as empty\n";
    const QList<QStringList> commands = {
        {"list"}, {"info"}, {"gpx"}, {"export", "--as", "csv"}, {"extract", "-C", "pics"}};
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const CliRun run = RunCliWith(env, command + QStringList{loop}, dir.path());
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        // info names recover after it, for the records lost.
        EXPECT_TRUE(command.first() == u"info" ? run.err.contains(told) : run.err.endsWith(told))
            << run.err.toStdString();
        EXPECT_EQ(run.err.count("entry_unreadable"), 1);
        if (command.first() == u"list") {
            EXPECT_EQ(run.out.count('\n'), plain.out.count('\n'));
        }
    }
}

// The single-sector reads that failed, by sector, from the log of the
// failing reads.
std::map<int64_t, int> FailedAlone(const QString& log) {
    std::map<int64_t, int> alone;
    for (const QByteArray& line : ReadAll(log).split('\n')) {
        const QList<QByteArray> ends = line.split(' ');
        if (ends.size() == 2 && ends[0] == ends[1]) ++alone[ends[0].toLongLong()];
    }
    return alone;
}

// On a dying card each failed read may take seconds. With every picture
// sector failing, extract and image try each of them alone once (the zeros
// written for it are honest) and no more; with the eight TOC sectors
// failing, each is read alone at most twice: once by the check of the
// card's structure or of its last entry, once by the loop over the entries.
TEST_F(CliLoopDeviceTest, EachFailingSectorIsReadAloneOncePerPass) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
    const QString card =
        WriteFile(QStringLiteral("demo.img"), ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE)));
    if (const QString problem = Attach(card); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    const CliRun listed = RunCli({QStringLiteral("list"), QStringLiteral("--json"), card});
    ASSERT_EQ(listed.exitCode, 0);
    QStringList pictures;
    for (const QByteArray& line : listed.out.split('\n')) {
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        if (row.value(QStringLiteral("folder")).toString() != QStringLiteral("BILDER")) continue;
        pictures << QStringLiteral("%1-%2")
                        .arg(row.value(QStringLiteral("start_sector")).toInt() + 1)
                        .arg(row.value(QStringLiteral("end_sector")).toInt() + 1);
    }
    ASSERT_GT(pictures.size(), 50);
    const struct {
        const char* name;
        QString sectors;
        QStringList command;
        int most;
    } cases[] = {
        {"pictures, extract", pictures.join(u','), {"extract", "-C", "pictures"}, 1},
        {"pictures, image", pictures.join(u','), {"image", "-o", "pictures.img"}, 1},
        {"TOC, list", QStringLiteral("3-10"), {"list"}, 2},
        {"TOC, extract", QStringLiteral("3-10"), {"extract", "-C", "toc"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = dir.filePath(QString::fromUtf8(c.name).replace(u' ', u'_') + ".log");
        const CliRun run = RunCliWith(FailingReadEnvironment(loop, c.sectors, log),
                                      c.command + QStringList{loop}, dir.path());
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        const std::map<int64_t, int> alone = FailedAlone(log);
        int64_t bad = 0;
        for (const QString& span : c.sectors.split(u',')) {
            const int64_t first = span.section(u'-', 0, 0).toLongLong();
            const int64_t last = span.section(u'-', 1, 1).toLongLong();
            for (int64_t k = first; k <= last; ++k, ++bad) {
                const auto it = alone.find(k);
                const int reads = it == alone.end() ? 0 : it->second;
                EXPECT_GE(reads, 1) << k;
                EXPECT_LE(reads, c.most) << k;
            }
        }
        EXPECT_EQ(static_cast<int64_t>(alone.size()), bad);
    }
}

// The last entry's record can't be read, so where the used part ends is
// unknown: image holds the whole card, the unread sector as zeros, and says
// so, instead of an empty image and success.
TEST_F(CliLoopDeviceTest, ImageWithoutTheLastRecordHoldsTheWholeCard) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
    const QByteArray demo = ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE));
    const QString card = WriteFile(QStringLiteral("demo.img"), demo);
    if (const QString problem = Attach(card); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    const CliRun info = RunCli({QStringLiteral("info"), card});
    ASSERT_TRUE(info.out.contains("entry_count: 60\n"));
    const int sector = LocateEntry(60).sector;
    const CliRun run = RunCliWith(
        FailingReadEnvironment(loop, sector),
        {QStringLiteral("image"), QStringLiteral("-o"), QStringLiteral("whole.img"), loop},
        dir.path());
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("entry_unreadable: the record of the last entry (60, TOC sector " +
                                 QByteArray::number(sector - 1) + ") could not be read"))
        << run.err.toStdString();
    QByteArray expected = demo;
    expected.replace((sector - 1) * kSectorSize, kSectorSize, QByteArray(kSectorSize, '\0'));
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("whole.img"))) == expected);
}

// The card is taken out of the reader while the pictures are read: the
// reader then holds no medium (a loop device whose file is cut to nothing).
// The job ends by itself, soon, lists what it could not read, and keeps what
// it wrote.
TEST_F(CliLoopDeviceTest, ACardTakenOutMidReadEndsTheJobWithItsProblemsListed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
    constexpr int32_t kSectors = 524288;  // 256 MiB each, sparse
    const QString card = WriteThreePictureCard(dir.filePath(QStringLiteral("card.img")), kSectors);
    ASSERT_FALSE(card.isEmpty());
    // Read-write: the card's file is cut under it below.
    if (const QString problem = Attach(card, false); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();

    QProcess process;
    QByteArray err;
    StartExtractUntilTheFirstPicture(process, dir.path(), loop, err);
    ASSERT_TRUE(err.contains("extract: 1 of 3")) << err.toStdString();
    ASSERT_TRUE(QFile::resize(card, 0));
    EXPECT_EQ(QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-c"), loop}), 0);
    ASSERT_TRUE(process.waitForFinished(120000));
    err += process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
    // What a picture read after that still wanted is left out as lying
    // outside the card, now empty, or its table record could no longer be
    // read (unless the read-ahead still held it).
    EXPECT_TRUE(err.contains(": sectors_outside: ") || err.contains("entry_unreadable: "))
        << err.toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("out/P1_2000-00-00_000000.jpg"))).size(),
              int64_t{kSectors} * 512);
    const QStringList written =
        QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    const QList<QByteArray> named = process.readAllStandardOutput().split('\n');
    EXPECT_EQ(named.size() - 1, written.size()) << written.join(' ').toStdString();
}

}  // namespace
}  // namespace gpscard::testing
