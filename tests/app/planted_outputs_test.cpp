// Something planted under an output's name beforehand: a link to a file, a
// second (hard) link to a file, a link to a missing file, to a block device,
// or a FIFO. Every command writes its output
// as a new regular file in its place, leaves the target untouched and does
// not hang.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>

#include "app/bad_input_fixture.h"
#include "pictures/picture_cards.h"

namespace gpscard::testing {
namespace {

// One way to make the program write a file: setup prepares the form, command picks the button to
// click, and output is the file that gets something planted under its name. Output names are
// relative, so they are looked up in the current folder.
struct CommandCase {
    const char* name;
    QString output;
    std::function<void(TForm1&)> setup;
    std::function<TButton&(TForm1&)> command;
};

// One click on Button7 writes both the table and the track, so it has two rows and each of its
// files gets its turn at being planted.
const CommandCase kCommands[] = {
    {"Listing", "TOC_1000.txt", [](TForm1&) {}, [](TForm1& f) -> TButton& { return f.Button6; }},
    {"GpsTable", "GPS_Inhalt1000.txt", [](TForm1&) {},
     [](TForm1& f) -> TButton& { return f.Button7; }},
    {"GpsTrack", "GPS_Inhalt1000.gpx", [](TForm1&) {},
     [](TForm1& f) -> TButton& { return f.Button7; }},
    {"Picture", "IMG_9_5_30_Inhalt1000.jpg", [](TForm1&) {},
     [](TForm1& f) -> TButton& { return f.Button4; }},
    {"DisplayPicture", "Scroll.jpg", [](TForm1& f) { f.CheckBox3.SetChecked(true); },
     [](TForm1& f) -> TButton& { return f.Button4; }},
    {"TurnedDisplayPicture", "Scroll.jpg",
     [](TForm1& f) {
         f.CheckBox3.SetChecked(true);
         f.CheckBox6.SetChecked(true);
     },
     [](TForm1& f) -> TButton& { return f.Button4; }},
    {"Image", "kopie.img", [](TForm1&) {}, [](TForm1& f) -> TButton& { return f.Button8; }},
};

enum class Plant { LinkToFile, HardLinkToFile, LinkToMissingFile, LinkToBlockDevice, Fifo };

const struct {
    const char* name;
    Plant plant;
} kPlants[] = {{"LinkToFile", Plant::LinkToFile},
               {"HardLinkToFile", Plant::HardLinkToFile},
               {"LinkToMissingFile", Plant::LinkToMissingFile},
               {"LinkToBlockDevice", Plant::LinkToBlockDevice},
               {"Fifo", Plant::Fifo}};

// True only if the program ends normally with code 0 within 20 seconds. The output is trimmed
// because losetup ends the device path with a newline, which would otherwise become part of the
// name.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool ok = process.waitForFinished(20000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (out) *out = process.readAllStandardOutput().trimmed();
    return ok;
}

class PlantedOutputTest : public BadInputTest,
                          public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override {
        BadInputTest::SetUp();
        // An output opened as a FIFO would wait for a reader for ever: the
        // test process is ended instead, which fails the test.
        ::alarm(60);
    }
    // Detaches the loop device when the test left early, through a failed ASSERT for instance.
    // After a full run loop is already empty.
    void TearDown() override {
        ::alarm(0);
        if (!loop.isEmpty()) RunTool("losetup", {"-d", QString::fromUtf8(loop)});
        BadInputTest::TearDown();
    }
    const CommandCase& Command() const { return kCommands[std::get<0>(GetParam())]; }
    Plant Planted() const { return kPlants[std::get<1>(GetParam())].plant; }

    // Image creation asks for a path, so each click needs one fresh answer. The answer has no
    // extension, yet the file expected is kopie.img.
    void Click(TForm1& f) {
        if (QString(Command().name) == "Image")
            dialogs.answers.push_back(QDir(work).filePath("kopie"));
        UserClick(Command().command(f));
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    }
    // Hidden entries are listed too, so a temporary file left behind would show up. The order by
    // name lets two listings be compared directly.
    QStringList Outputs() const {
        QStringList names = QDir(work).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll("card.img");
        return names;
    }

    // Path of the attached loop device; empty while there is none.
    QByteArray loop;
};

QByteArray Pattern(int size) {
    QByteArray bytes(size, '\0');
    // The cast keeps the low byte: i = 9 gives 286, stored as 30. As 31 is odd, each run of 256
    // bytes holds every value once, so an overwritten stretch is unlikely to go unnoticed.
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    return bytes;
}

// The command runs twice on the same form: first with nothing in the way, to learn the right bytes
// and the set of files, then with the plant in place. The second run has to give the same result.
TEST_P(PlantedOutputTest, TheOutputReplacesWhatWasPlantedAndLeavesItsTargetAlone) {
    const CommandCase& c = Command();
    FixtureEntry picture = PictureEntry("IMG", QuadrantJpeg(32, 16));
    picture.north = 48;
    picture.east = 11;
    picture.altitude = 500;
    TForm1& f = UseDriveCard(fixtures::CardImageBuilder().Add(picture).Build());
    // The card has a single entry, so the range is set to that one.
    f.Edit6.SetText("1");
    f.Edit7.SetText("1");
    c.setup(f);

    // The bytes the command writes where nothing is in its way.
    Click(f);
    const QStringList written = Outputs();
    ASSERT_TRUE(written.contains(c.output)) << written.join(' ').toStdString();
    const QByteArray expected = ReadFile(c.output);
    // Without this, an empty file after the second run could pass as correct.
    ASSERT_FALSE(expected.isEmpty());
    // Removes companion files as well, such as the track beside the table, so that the second run
    // has to write them all again.
    for (const QString& name : written) ASSERT_TRUE(QFile::remove(name));

    const QString target = dir.filePath("ziel");
    // 64 KiB is a whole number of 512-byte sectors, so the loop device covers the entire file.
    const QByteArray targetBytes = Pattern(64 * 1024);
    switch (Planted()) {
        case Plant::LinkToFile:
        case Plant::HardLinkToFile: {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) &&
                        file.write(targetBytes) == targetBytes.size());
            file.close();
            if (Planted() == Plant::LinkToFile) {
                ASSERT_TRUE(QFile::link(target, c.output));
            } else {
                // A hard link needs both names on one filesystem, so the target and the output
                // folder have to share one.
                ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                                 QFile::encodeName(c.output).constData()),
                          0);
            }
            break;
        }
        case Plant::LinkToMissingFile:
            ASSERT_TRUE(QFile::link(target, c.output));
            break;
        case Plant::LinkToBlockDevice: {
            if (geteuid() != 0) GTEST_SKIP() << "a loop device needs root";
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) &&
                        file.write(targetBytes) == targetBytes.size());
            // Closing writes out what QFile still buffers before losetup opens the file.
            file.close();
            if (!RunTool("losetup", {"-f", "--show", target}, &loop))
                GTEST_SKIP() << "no loop device";
            ASSERT_TRUE(QFile::link(QString::fromUtf8(loop), c.output));
            break;
        }
        case Plant::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(c.output).constData(), 0666), 0);
            break;
    }

    Click(f);
    struct stat info {};
    // lstat looks at the entry itself. stat would follow a link left in place and report its
    // target, which is a regular file in the LinkToFile case.
    ASSERT_EQ(::lstat(QFile::encodeName(c.output).constData(), &info), 0);
    // A hard link is a regular file with or without replacement, so for that plant the check of
    // the target's bytes below decides.
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "mode " << std::oct << info.st_mode;
    EXPECT_EQ(ReadFile(c.output), expected);
    EXPECT_EQ(Outputs(), written);
    if (Planted() == Plant::LinkToMissingFile) {
        EXPECT_FALSE(QFile::exists(target)) << "created through the link";
    } else if (Planted() != Plant::Fifo) {
        if (!loop.isEmpty()) {
            // The device is released before the file behind it is read, and clearing loop keeps
            // TearDown from detaching it a second time.
            ASSERT_TRUE(RunTool("losetup", {"-d", QString::fromUtf8(loop)}));
            loop.clear();
        }
        EXPECT_EQ(ReadFile(target), targetBytes) << "written through the link";
    }
}

// The parameters are indexes into the two tables, 7 commands by 5 plants, which makes 35 tests. A
// new row in either table joins in by itself.
INSTANTIATE_TEST_SUITE_P(
    EveryOutput, PlantedOutputTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kCommands))),
                       ::testing::Range(0, static_cast<int>(std::size(kPlants)))),
    [](const auto& param) {
        // Joins both names, as in ImageFifo. Test names must be unique and free of spaces and
        // punctuation, so new rows need such names too.
        return std::string(kCommands[std::get<0>(param.param)].name) +
               kPlants[std::get<1>(param.param)].name;
    });

}  // namespace
}  // namespace gpscard::testing
