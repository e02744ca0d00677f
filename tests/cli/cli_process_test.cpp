// gpscard-cli as a process: the progress line, existing outputs, folders
// that take no files, sources that are no card, a full disk and
// permissions.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"
#include "geo/exif_block.h"
#include "platform/core/raw_device.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Each picture is 900 bytes of the fourth letter of its name, '1' for IMG1 and '2' for IMG2, so a
// file's content shows which entry it came from. The date and the unset time give the names the
// tests expect, such as IMG1_2027-02-01_000000.jpg.
QByteArray TwoPictureCard() {
    CardImageBuilder card;
    for (const char* name : {"IMG1", "IMG2"}) {
        card.Add(fixtures::NamedEntry("BILDER", name)
                     .Date(1, 2, 27)
                     .Position(0, 9.5f)
                     .Content(QByteArray(900, name[3])));
    }
    return card.Build();
}

// With neither option nothing is drawn either: in these runs stderr is read by the test and is no
// terminal.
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
        // Put before the command, as in "--progress list card.img". The null row runs without
        // either option.
        if (c.option) args.prepend(QString::fromLatin1(c.option));
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0);
        // Drawn in place on stderr, and gone before the program ends.
        EXPECT_EQ(run.err.contains("\rlist: 2 of 2 entries (100%)"), c.drawn)
            << run.err.toStdString();
        // Carriage return and "erase to the end of the line": the last bytes on stderr wipe the
        // progress line, so that the next output starts on a clean one.
        EXPECT_EQ(run.err.endsWith("\r\x1b[K"), c.drawn);
        EXPECT_FALSE(run.out.contains('\r'));
    }
}

// Each row plants a file under the name of the first picture, runs one command and checks four
// things: exit code, stdout, stderr and what the planted file holds then. The second picture is
// never in the way, so it shows whether the rest of the job went on.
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
        // The whole of stdout, which names the files written: with the first picture kept, just
        // the second is listed.
        QByteArray out;
        const char* errHas;
        QByteArray keptFirst;  // what the planted file holds afterwards
        // Has a default, so that just the row that needs a file of the right size has to name it.
        QByteArray planted = "old";
    } cases[] = {
        {"kept", {"extract", card}, 3, second.toUtf8() + '\n', "entry 1: not_written:", "old"},
        {"skipped",
         {"extract", "--skip-existing", card},
         0,
         second.toUtf8() + '\n',
         "",
         QByteArray(900, 'x'),
         QByteArray(900, 'x')},
        {"not skipped with another size",
         {"extract", "--skip-existing", card},
         3,
         second.toUtf8() + '\n',
         "entry 1: not_written: IMG1_2027-02-01_000000.jpg exists (but not with the picture's "
         "size; --force replaces it)",
         "old"},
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
        // Left by the row before; if it stayed, the second picture would be refused as well.
        QDir(dir.path()).remove(second);
        ASSERT_TRUE(WriteAll(dir.filePath(first), c.planted));
        const CliRun run = RunCli(c.args, dir.path());
        // Keeping one picture of two is 3, keeping the only output of gpx is 1, and options that
        // exclude each other are 2.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
        // An empty text means that stderr must be silent, not that anything may stand there.
        if (*c.errHas) {
            EXPECT_TRUE(run.err.contains(c.errHas)) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
        // --skip-existing goes by size: 900 times 'x' stays and counts as done although the
        // picture is 900 times '1', while the 3 bytes of "old" stay too but are told as a problem.
        EXPECT_EQ(ReadAll(dir.filePath(first)), c.keptFirst);
    }
}

// -o never goes onto what is no regular file, even with --force: a link to
// /dev/null, a device node, a FIFO and a socket stay as they were.
TEST(CliProcessTest, OutputOntoADeviceOrSocketIsRefused) {
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, TwoPictureCard()));
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("null-link")));
    const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("null-node")));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    const QByteArray socketPath = QFile::encodeName(dir.filePath(QStringLiteral("socket")));
    ASSERT_EQ(::symlink("/dev/null", link.constData()), 0);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Opened just to have a socket in the folder; nothing listens on it or connects to it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct was zeroed and the last byte isn't written, so the path keeps its ending zero.
    std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
    // It is bind that creates the socket file under this path.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QList<QByteArray> targets{link, fifo, socketPath};
    // Only root may make a device node.
    if (::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) targets << node;
    for (const QByteArray& target : targets) {
        for (const char* command : {"gpx", "image"}) {
            SCOPED_TRACE(target.toStdString() + " " + command);
            struct stat before {};
            // lstat looks at the link itself; stat would follow it and tell about /dev/null, and a
            // replaced link would go unnoticed.
            ASSERT_EQ(::lstat(target.constData(), &before), 0);
            // --force is given on purpose: it allows replacing a file, and the refusal must hold
            // in spite of it.
            const CliRun run = RunCli({command, "--force", "-o", QFile::decodeName(target), card});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(
                run.err.contains("is no regular file (a device, socket or FIFO); it is "
                                 "never replaced, and \"-\" writes to stdout"))
                << run.err.toStdString();
            struct stat after {};
            ASSERT_EQ(::lstat(target.constData(), &after), 0);
            // A new file put under this name would have another inode, and another mode as well in
            // place of a device, FIFO or socket.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
    ::close(sock);
    // A link to a regular file is replaced by the file, with --force.
    const QString regular = dir.filePath(QStringLiteral("old.gpx"));
    // The link's own name is the output here. Afterwards it must be a regular file with the track,
    // and old.gpx must hold "old" as before, which shows that nothing was written through the
    // link.
    const QString toRegular = dir.filePath(QStringLiteral("link.gpx"));
    ASSERT_TRUE(WriteAll(regular, "old"));
    ASSERT_TRUE(QFile::link(regular, toRegular));
    const CliRun run = RunCli({"gpx", "--force", "-o", toRegular, card});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo(toRegular).isSymLink());
    EXPECT_TRUE(ReadAll(toRegular).startsWith("<?xml"));
    EXPECT_EQ(ReadAll(regular), QByteArray("old"));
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
        // Exit code 1 for extract as well: a folder that takes nothing fails the whole job, unlike
        // one file in the way, which ends with 3.
        EXPECT_EQ(run.exitCode, 1);
        // No name may be printed for a file that was never written.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.errHas)) << run.err.toStdString();
    }
}

// The FIFO has the name of a card image, so the name can't be what decides. It has no writer, and
// an ordinary open for reading would wait for one without end; the kind of the source has to be
// found out before that. /dev/null is a device, but a character device and not a disk.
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
    // The user is checked first, so without root no mount is tried. Both failures skip the test,
    // and they do so before there is anything to unmount.
    if (::geteuid() != 0 ||
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        GTEST_SKIP() << "needs root to mount a small disk";
    // The destructor unmounts also when an ASSERT leaves the test early. It is declared after dir
    // and so runs before dir's own destructor, which could not remove a folder that is still a
    // mount point.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};
    CardImageBuilder builder;
    // 40000 bytes each on a disk of 65536: A fits, A and B together (80000) don't. extract
    // therefore stops at the second picture, and an image of the whole card doesn't fit at all.
    for (const char name : {'A', 'B', 'C'}) {
        builder.Add(
            fixtures::NamedEntry("BILDER", QByteArray(1, name)).Content(QByteArray(40000, name)));
    }
    // The card lies in the folder around the small disk and takes none of its room.
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, builder.Build()));
    // One small picture: the map's pictures fit, Leaflet does not.
    const QString small = dir.filePath(QStringLiteral("small.img"));
    ASSERT_TRUE(CardImageBuilder()
                    .Add(fixtures::NamedEntry("BILDER", "S").Content(QByteArray(1000, 'S')))
                    .WriteTo(small));
    const struct {
        QStringList args;
        QStringList left;  // files on the disk afterwards
        QByteArray told;
    } cases[] = {
        {{"image", "-o", "copy.img", card}, {}, "(disk full?); removed"},
        {{"extract", card}, {"A_2000-00-00_000000.jpg"}, "(disk full?); removed"},
        {{"map", "--tiles", "none", "-C", "m", small},
         {},
         "cannot write m/leaflet/leaflet.js: No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        // Run from inside the mounted disk, so the relative outputs of the rows, the files and the
        // folder "m", land on it.
        const CliRun run = RunCli(c.args, mountPoint);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.told)) << run.err.toStdString();
        // Gives back the room map has used; after the other rows there is no such folder and
        // nothing happens.
        QDir(QDir(mountPoint).filePath(QStringLiteral("m"))).removeRecursively();
        // Hidden files are listed too, so a partly written file left under a dotted name would
        // show up.
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden | QDir::System), c.left);
        for (const QString& name : c.left)
            EXPECT_EQ(ReadAll(QDir(mountPoint).filePath(name)),
                      QByteArray(40000, name[0].toLatin1()));
        // The complete file is removed so that the next row starts with an empty disk.
        for (const QString& name : c.left) QDir(mountPoint).remove(name);
    }
}

// Root may read anything; the program then runs as nobody.
TEST(CliProcessTest, NoPermissionExitsFourWithTheRemedies) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    QTemporaryDir dir;
    // QTemporaryDir makes a folder that its owner alone may enter. Opened to others here, it lets
    // the program reach the card, so that the refusal comes from the card's own mode 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, TwoPictureCard()));
    ASSERT_EQ(::chmod(QFile::encodeName(card).constData(), 0600), 0);
    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    // setpriv changes the user and group to 65534, drops the other groups and then runs the
    // program in its place, so the exit code and the output are the program's own.
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), CliProgram(), QStringLiteral("info"), card});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    // A code of its own: sources that are no card and outputs that fail end with 1.
    EXPECT_EQ(process.exitCode(), 4) << err.toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(err.contains(": no permission to read it")) << err.toStdString();
    EXPECT_TRUE(err.contains("usermod -aG disk"));
    EXPECT_TRUE(err.contains("udev rule"));
    EXPECT_TRUE(err.contains("udisks2"));
}

// A sector the image file holds whole but can't be read (an I/O error of
// the disk it lies on) is no sector read: the eight records in it are told
// as unreadable, as on a drive, instead of being taken from a buffer that
// was never filled.
TEST(CliProcessTest, ATocSectorOfAnImageThatCantBeReadIsToldAsUnreadableEntries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A copy of the demo card, so that the failing reads are set for this path and the shared
    // image is left alone.
    const QString card = dir.filePath(QStringLiteral("demo.img"));
    ASSERT_TRUE(WriteAll(card, ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE))));
    // With eight records to a sector, sector 4 of this card holds entries 9 to 16.
    const QProcessEnvironment env = FailingReadEnvironment(card, 4);
    const CliRun run = RunCliWith(env, {QStringLiteral("list"), card}, dir.path());
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    // Compared up to the end of stderr, so no further complaint may follow: one message stands for
    // the eight records.
    EXPECT_TRUE(run.err.endsWith("gpscard-cli: " + card.toUtf8() +
                                 ": entry_unreadable: 8 entry record(s) from entry 9 to 16 could "
                                 "not be read; taken as empty\n"))
        << run.err.toStdString();
    // Their rows say so.
    for (const QByteArray& row : run.out.split('\n')) {
        const QList<QByteArray> fields = row.split('\t');
        // The heading and the empty piece after the last newline aren't numbers; they give 0 and
        // are skipped.
        const int n = fields.value(0).toInt();
        if (n < 1) continue;
        // Checked both ways: rows 9 to 16 must end with the mark, and rows outside that range must
        // not.
        EXPECT_EQ(fields.last() == "entry_unreadable", n >= 9 && n <= 16) << row.toStdString();
    }
}

// A picture to be tagged is read into memory in runs; one with a sector
// that can't be read is read again sector by sector, and tagged with zeros
// in that sector's place.
TEST(CliProcessTest, APictureWithAnUnreadableSectorIsTaggedWithZerosInItsPlace) {
    // The expected file is built from a run without read errors: its sector is zeroed by hand, and
    // the tagged file must then equal it but for one inserted piece.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString card = dir.filePath(QStringLiteral("demo.img"));
    ASSERT_TRUE(WriteAll(card, ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE))));
    // Entry 2's picture lies in sectors 11 to 77.
    const int bad = 30;
    // Limits both runs to entry 2, so that the exit codes and the messages speak of this picture
    // alone.
    const QStringList range{QStringLiteral("--range"), QStringLiteral("2")};
    const CliRun plain =
        RunCli(QStringList{"extract", "-C", "plain"} + range + QStringList{card}, dir.path());
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // The same entry into a folder of its own, now with sector 30 failing and the geotag asked
    // for, which is what makes the program hold the picture in memory.
    const CliRun tagged =
        RunCliWith(FailingReadEnvironment(card, bad),
                   QStringList{"extract", "--geotag", "--tz", "UTC", "-C", "tagged"} + range +
                       QStringList{card},
                   dir.path());
    // The picture is written, but with a gap, so the run ends with 3 and not with 0.
    EXPECT_EQ(tagged.exitCode, 3) << tagged.err.toStdString();
    EXPECT_TRUE(tagged.err.contains("entry 2: sector_unreadable: 1 sector(s) from 29 to 29"))
        << tagged.err.toStdString();

    const QString name = QStringLiteral("/IMG0001_2026-06-21_074101.jpg");
    QByteArray expected = ReadAll(dir.path() + "/plain" + name);
    // 30 - 11 = 19 sectors of the picture come before the bad one. With 512 bytes to a sector,
    // bytes 9728 to 10239 become zero and the length stays as it was.
    expected.replace((bad - 11) * kSectorSize, kSectorSize, QByteArray(kSectorSize, '\0'));
    const QByteArray geotagged = ReadAll(dir.path() + "/tagged" + name);
    // Taken from the untagged picture, so insertAt is an offset in the file before the insertion.
    // It must have no EXIF yet: replacing a segment would change bytes that the checks below
    // expect unchanged.
    const std::optional<JpegLayout> layout = ReadJpegLayout(expected);
    ASSERT_TRUE(layout && !layout->hasExif);
    // The picture with that sector zeroed, an EXIF segment inserted after
    // its APP0.
    EXPECT_GT(geotagged.size(), expected.size());
    // The part before insertAt must open the tagged file and the part from there on must close it.
    // With the larger size above, the difference is something inserted at that point and no other
    // byte changed.
    EXPECT_TRUE(geotagged.startsWith(expected.left(layout->insertAt)));
    EXPECT_TRUE(geotagged.endsWith(expected.mid(layout->insertAt)));
}

// Where the kernel won't link an unnamed file's descriptor (before Linux
// 6.10, without privileges), the files are named through /proc/self/fd:
// complete, and nothing else left in the folder.
TEST(CliProcessTest, FilesAreNamedThroughProcWhereTheKernelWontLinkTheirDescriptor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString card = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(WriteAll(card, TwoPictureCard()));
    // Receives a line for each refused link, which lets the test see how often the first way was
    // tried.
    const QString log = dir.filePath(QStringLiteral("refusals.txt"));
    const CliRun run = RunCliWith(
        RefusedDescriptorLinkEnvironment(log),
        {QStringLiteral("extract"), QStringLiteral("-C"), QStringLiteral("out"), card}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "out/IMG1_2027-02-01_000000.jpg\nout/IMG2_2027-02-01_000000.jpg\n");
    // Refused once, then taken the other way for the rest of the run.
    EXPECT_EQ(ReadAll(log), "refused\n");
    const QDir out(dir.filePath(QStringLiteral("out")));
    // Hidden files are included, so a temporary file left under a dotted name would make the list
    // longer than two.
    EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden),
              (QStringList{"IMG1_2027-02-01_000000.jpg", "IMG2_2027-02-01_000000.jpg"}));
    // The bytes are checked as well as the names: 900 times '1' shows that the file was complete
    // when it was named, and that the two pictures weren't mixed up.
    EXPECT_EQ(ReadAll(out.filePath("IMG1_2027-02-01_000000.jpg")), QByteArray(900, '1'));
    EXPECT_EQ(ReadAll(out.filePath("IMG2_2027-02-01_000000.jpg")), QByteArray(900, '2'));
}

}  // namespace
}  // namespace gpscard::testing
