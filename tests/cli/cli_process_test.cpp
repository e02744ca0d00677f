// gpscard-cli as a process: Ctrl-C, the progress line, existing outputs,
// permissions and a real block device.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "card/card_layout.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"
#include "support/private_bus.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TwoPictureCard() {
    CardImageBuilder card;
    for (const char* name : {"IMG1", "IMG2"}) {
        FixtureEntry e;
        e.folder = "BILDER";
        e.file = name;
        e.date = {1, 2, 27};
        e.east = 9.5f;
        e.content = QByteArray(900, name[3]);
        card.Add(e);
    }
    return card.Build();
}

// The used part of this card ends 4 GiB in; the file is sparse.
QString WriteHugeCard(const QString& path) {
    FixtureEntry last;
    last.folder = "BILDER";
    last.file = "BIG";
    last.startSector = 100;
    last.endSector = 8388607;
    last.endSegmentBytes = 513;
    const QByteArray head =
        CardImageBuilder().VolumeSize(2000000000).UsedBytes(2000000000).Add(last).Build();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    EXPECT_TRUE(file.resize(int64_t{8388608} * 512));
    return path;
}

// Three pictures of `sectors` sectors each in a sparse image; an empty
// name when it could not be written.
QString WriteThreePictureCard(const QString& path, int32_t sectors) {
    CardImageBuilder builder;
    for (int i = 0; i < 3; ++i) {
        FixtureEntry e;
        e.folder = "BILDER";
        e.file = "P" + QByteArray::number(i + 1);
        e.startSector = 100 + i * sectors;
        e.endSector = e.startSector + sectors - 1;
        e.endSegmentBytes = 513;
        builder.Add(e);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(builder.Build()) <= 0 ||
        !file.resize((100 + 3 * int64_t{sectors}) * 512))
        return {};
    return path;
}

// Starts `extract --progress -C out SOURCE` in `folder` and reads its stderr
// into `err` until the first of the three pictures is done.
void StartExtractUntilTheFirstPicture(QProcess& process, const QString& folder,
                                      const QString& source, QByteArray& err) {
    process.setProcessEnvironment(CliEnvironment());
    process.setWorkingDirectory(folder);
    process.start(CliProgram(), {QStringLiteral("--progress"), QStringLiteral("extract"),
                                 QStringLiteral("-C"), QStringLiteral("out"), source});
    if (!process.waitForStarted()) return;
    process.setReadChannel(QProcess::StandardError);
    while (!err.contains("extract: 1 of 3") && process.waitForReadyRead(60000))
        err += process.readAllStandardError();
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

// Three pictures of 128 MiB each in a sparse image; Ctrl-C once the first
// is written. The complete ones stay whole, the one being written goes.
TEST(CliProcessTest, CtrlCDuringExtractKeepsTheCompletePictures) {
    QTemporaryDir dir;
    constexpr int32_t kSectors = 262144;  // 128 MiB
    const QString card = WriteThreePictureCard(dir.filePath(QStringLiteral("card.img")), kSectors);
    ASSERT_FALSE(card.isEmpty());
    QProcess process;
    QByteArray err;
    StartExtractUntilTheFirstPicture(process, dir.path(), card, err);
    ASSERT_TRUE(err.contains("extract: 1 of 3")) << err.toStdString();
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
TEST(CliProcessTest, ASecondSignalEndsExtractWithoutAPartialPicture) {
    QTemporaryDir dir;
    constexpr int32_t kSectors = 262144;  // 128 MiB
    const QString card = WriteThreePictureCard(dir.filePath(QStringLiteral("card.img")), kSectors);
    ASSERT_FALSE(card.isEmpty());
    QProcess process;
    QByteArray err;
    StartExtractUntilTheFirstPicture(process, dir.path(), card, err);
    ASSERT_TRUE(err.contains("extract: 1 of 3")) << err.toStdString();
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

TEST(CliProcessTest, ProgressLineOnlyWhenAsked) {
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, TwoPictureCard()));
    const struct {
        const char* option;
        bool drawn;
    } cases[] = {{"--progress", true}, {"--no-progress", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "none");
        QStringList args{QStringLiteral("list"), card};
        if (c.option) args.prepend(QString::fromLatin1(c.option));
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0);
        // Drawn in place on stderr, and gone before the program ends.
        EXPECT_EQ(run.err.contains("\rlist: 2 of 2 entries (100%)"), c.drawn)
            << run.err.toStdString();
        EXPECT_EQ(run.err.endsWith("\r\x1b[K"), c.drawn);
        EXPECT_FALSE(run.out.contains('\r'));
    }
}

TEST(CliProcessTest, ExistingOutputsAreKeptUnlessForced) {
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, TwoPictureCard()));
    const QString first = QStringLiteral("IMG1_2027-02-01_000000.jpg");
    const QString second = QStringLiteral("IMG2_2027-02-01_000000.jpg");
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        QByteArray out;
        const char* errHas;
        QByteArray keptFirst;  // what the planted file holds afterwards
    } cases[] = {
        {"kept", {"extract", card}, 3, second.toUtf8() + '\n', "entry 1: not_written:", "old"},
        {"skipped", {"extract", "--skip-existing", card}, 0, second.toUtf8() + '\n', "", "old"},
        {"forced",
         {"extract", "--force", card},
         0,
         (first + u'\n' + second + u'\n').toUtf8(),
         "",
         QByteArray(900, '1')},
        {"gpx kept", {"gpx", "-o", first, card}, 1, "", "exists; --force replaces it", "old"},
        {"both", {"extract", "--force", "--skip-existing", card}, 2, "", "not both", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).remove(second);
        ASSERT_TRUE(WriteAll(dir.filePath(first), "old"));
        const CliRun run = RunCli(c.args, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
        if (*c.errHas) {
            EXPECT_TRUE(run.err.contains(c.errHas)) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
        EXPECT_EQ(ReadAll(dir.filePath(first)), c.keptFirst);
    }
}

TEST(CliProcessTest, OutputFolderThatTakesNoFilesFailsTheJob) {
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, TwoPictureCard()));
    // /proc takes no new files, not even from root.
    const struct {
        QStringList args;
        const char* errHas;
    } cases[] = {
        {{"extract", "-C", "/proc", card}, "cannot create /proc/IMG1_2027-02-01_000000.jpg"},
        {{"gpx", "-o", "/proc/track.gpx", card}, "cannot create /proc/track.gpx"},
        {{"image", "-o", "/proc/card.img", card}, "cannot create /proc/card.img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.errHas)) << run.err.toStdString();
    }
}

TEST(CliProcessTest, SourcesThatAreNoFileNorDiskAreRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("card.img"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& source : {fifo, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(source.toStdString());
        const CliRun run = RunCli({QStringLiteral("info"), source});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("is neither a card image file nor a block device"))
            << run.err.toStdString();
    }
}

// A disk of 64 KiB: the files that were complete stay, the one that did not
// fit leaves nothing behind.
TEST(CliProcessTest, FullDiskFailsTheJobAndKeepsCompleteFiles) {
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    if (::geteuid() != 0 ||
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        GTEST_SKIP() << "needs root to mount a small disk";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};
    CardImageBuilder builder;
    for (const char name : {'A', 'B', 'C'}) {
        FixtureEntry e;
        e.folder = "BILDER";
        e.file = QByteArray(1, name);
        e.content = QByteArray(40000, name);
        builder.Add(e);
    }
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, builder.Build()));
    const struct {
        QStringList args;
        QStringList left;  // files on the disk afterwards
    } cases[] = {
        {{"image", "-o", "copy.img", card}, {}},
        {{"extract", card}, {"A_2000-00-00_000000.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        const CliRun run = RunCli(c.args, mountPoint);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("(disk full?); removed")) << run.err.toStdString();
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden | QDir::System), c.left);
        for (const QString& name : c.left)
            EXPECT_EQ(ReadAll(QDir(mountPoint).filePath(name)),
                      QByteArray(40000, name[0].toLatin1()));
        for (const QString& name : c.left) QDir(mountPoint).remove(name);
    }
}

// Root may read anything; the program then runs as nobody.
TEST(CliProcessTest, NoPermissionExitsFourWithTheRemedies) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, TwoPictureCard()));
    ASSERT_EQ(::chmod(QFile::encodeName(card).constData(), 0600), 0);
    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), CliProgram(), QStringLiteral("info"), card});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 4) << err.toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(err.contains(": no permission to read it")) << err.toStdString();
    EXPECT_TRUE(err.contains("usermod -aG disk"));
    EXPECT_TRUE(err.contains("udev rule"));
    EXPECT_TRUE(err.contains("udisks2"));
}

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
    const struct {
        const char* name;
        bool card;
        bool cardReader;
        int exitCode;
        const char* cardColumn;  // what `devices` says of the drive
    } cases[] = {{"a card in a card reader", true, true, 0, "yes"},
                 {"a blank disk in a card reader", false, true, 1, "no"},
                 {"a card on a fixed disk", true, false, 1, "no"}};
    const QByteArray demo = ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file =
            WriteFile(QStringLiteral("auto.img"), c.card ? demo : QByteArray(1024 * 1024, '\0'));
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
    QProcessEnvironment env = CliEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GPSCARD_FAILING_PREAD));
    env.insert(QStringLiteral("GPSCARD_FAILING_FILE"), loop);
    env.insert(QStringLiteral("GPSCARD_FAILING_SECTOR"), QStringLiteral("4"));
    // A sanitized program would refuse a library preloaded before its runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));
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
        EXPECT_TRUE(run.err.endsWith(told)) << run.err.toStdString();
        EXPECT_EQ(run.err.count("entry_unreadable"), 1);
        if (command.first() == u"list") {
            EXPECT_EQ(run.out.count('\n'), plain.out.count('\n'));
        }
    }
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
