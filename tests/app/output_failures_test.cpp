// Output that can't be written: a read-only output folder, and a disk that
// fills up while a command writes (a 64 KiB tmpfs, so root only). Every
// command says so, leaves the old file of the name it was writing, and
// nothing lands anywhere else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>

#include "app/bad_input_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

bool RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A mount made for one test and undone at its end.
class TestMount {
public:
    ~TestMount() {
        if (!target_.isEmpty()) RunProgram("umount", {target_});
    }
    bool Mount(const QStringList& arguments, const QString& target) {
        if (!RunProgram("mount", arguments)) return false;
        target_ = target;
        return true;
    }

private:
    QString target_;
};

FixtureEntry Picture(const QByteArray& file, int bytes) {
    return fixtures::NamedEntry("BILDER", file)
        .Time(9, 5, 30)
        .Position(48, 11, 500)
        .Content(QByteArray(bytes, 'p'));
}

// Enough entries that the listing, the table and the image each pass 64 KiB.
QByteArray BigCard() {
    CardImageBuilder card;
    for (int i = 0; i < 1500; ++i) card.Add(Picture("P" + QByteArray::number(i), 40));
    card.Add(Picture("GROSS", 100 * 1024));
    return card.Build();
}

struct OutputCase {
    const char* name;
    std::function<TButton&(TForm1&)> command;
    QString readOnlyError;  // %1: the folder, for commands that get a path from a dialog
    QString fullError;
    QString fullStatus;  // checked when not empty
    QString failing;     // the file the full disk stops, there before with old bytes
};

const OutputCase kCases[] = {
    {"Listing", [](TForm1& f) -> TButton& { return f.Button6; },
     "Datei TOC_1000.txt kann nicht erstellt werden.",
     "Datei TOC_1000.txt kann nicht geschrieben werden.", "TOC Einträge werden gelesen.",
     "TOC_1000.txt"},
    {"Pictures", [](TForm1& f) -> TButton& { return f.Button4; },
     "Datei GROSS_10_5_30_Inhalt1000.jpg kann nicht erstellt werden.",
     "Datei GROSS_10_5_30_Inhalt1000.jpg kann nicht geschrieben werden.", "",
     "GROSS_10_5_30_Inhalt1000.jpg"},
    {"Gps", [](TForm1& f) -> TButton& { return f.Button7; },
     "Datei GPS_Inhalt1000.txt kann nicht erstellt werden.",
     // The table fits; the GPX file, three lines a point, does not.
     "Datei GPS_Inhalt1000.gpx kann nicht geschrieben werden.", "GPS Datensatz wird erstellt.",
     "GPS_Inhalt1000.gpx"},
    {"ImageCreation", [](TForm1& f) -> TButton& { return f.Button8; },
     "Datei %1/kopie.img kann nicht erstellt werden.", "",
     "Imageerstellung abgebrochen - Die Imagedatei konnte nicht geschrieben werden.", "kopie.img"},
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class OutputFailureTest : public BadInputTest, public ::testing::WithParamInterface<OutputCase> {
protected:
    bool ImageCreation() const { return QString(GetParam().name) == "ImageCreation"; }

    // The card file in the work folder: the drive for image creation, an
    // image to load for the rest.
    void PlaceCard() {
        if (ImageCreation()) {
            UseDriveCard(BigCard());
            return;
        }
        card = BigCard();
        cardPath = QDir(work).filePath("card.img");
        QFile file(cardPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(card) == card.size());
    }
    // Loads the image where there is one; the range is the big picture alone
    // for the pictures, every entry for the rest.
    TForm1& OpenCard() {
        if (!ImageCreation()) LoadImage(cardPath);
        TForm1& f = Form();
        f.CheckBox1.SetChecked(QString(GetParam().name) != "Pictures");
        f.Edit6.SetText("1501");
        f.Edit7.SetText("1501");
        return f;
    }
    TestMount mount;
};

TEST_P(OutputFailureTest, ReadOnlyFolderIsReportedAndNothingIsWritten) {
    const OutputCase& c = GetParam();
    PlaceCard();
    // Root may write into a folder without write permission, so for root the
    // folder becomes a read-only mount of itself.
    if (geteuid() == 0) {
        if (!mount.Mount({"--bind", work, work}, work) ||
            !RunProgram("mount", {"-o", "remount,ro,bind", work}))
            GTEST_SKIP() << "no read-only bind mount here";
    } else {
        ASSERT_TRUE(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));
    }
    TForm1& f = OpenCard();
    if (ImageCreation()) dialogs.answers.push_back(QDir(work).filePath("kopie"));
    UserClick(c.command(f));

    const QString error =
        c.readOnlyError.contains("%1") ? c.readOnlyError.arg(work) : c.readOnlyError;
    EXPECT_EQ(errors.shown, QStringList{error});
    ExpectOnlyWritten({});
    if (geteuid() != 0)
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_P(OutputFailureTest, FullDiskIsReported) {
    const OutputCase& c = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "a small tmpfs needs root";
    const QString full = QDir(work).filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    if (!mount.Mount({"-t", "tmpfs", "-o", "size=64k", "tmpfs", full}, full))
        GTEST_SKIP() << "tmpfs can't be mounted here";

    const QString failing = QDir(full).filePath(c.failing);
    {
        QFile old(failing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
    }
    PlaceCard();
    TForm1& f = OpenCard();
    ASSERT_TRUE(QDir::setCurrent(full));  // as after a dialog confirmed there
    if (ImageCreation()) dialogs.answers.push_back(QDir(full).filePath("kopie"));
    UserClick(c.command(f));

    EXPECT_EQ(errors.shown, c.fullError.isEmpty() ? QStringList() : QStringList{c.fullError});
    if (!c.fullStatus.isEmpty()) {
        EXPECT_EQ(f.StatusBar1.SimpleText(), c.fullStatus);
    }
    // What filled the disk is gone, the old file of its name is as it was,
    // and only a file completed before is there beside it.
    EXPECT_EQ(ReadFile(failing), QByteArray("alt"));
    QStringList expected{c.failing};
    if (QString(c.name) == "Gps") {
        EXPECT_EQ(ReadFile(QDir(full).filePath("GPS_Inhalt1000.txt")), CrLf(f.Memo2.Lines()));
        expected << "GPS_Inhalt1000.txt";
    }
    EXPECT_EQ(
        QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    ASSERT_TRUE(QDir::setCurrent(work));
    ExpectOnlyWritten({{"full", std::nullopt}});
}

INSTANTIATE_TEST_SUITE_P(Commands, OutputFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace gpscard::testing
