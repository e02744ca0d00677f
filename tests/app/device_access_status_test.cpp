// The form reading a card the user may not open, through the stand-in
// udisks2 service on a private bus, and what the status line says when that
// fails.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>

#include "app/Unit1.h"
#include "fixtures/card_image_builder.h"
#include "support/fake_services.h"
#include "support/private_bus.h"
#include "support/unprivileged_reader.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

const QString kCard = QStringLiteral("/dev/gpscard-test-card");

class DeviceAccessStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().isEmpty()) << bus.Problem().toStdString();
        const FixtureEntry entry = fixtures::NamedEntry("BILDER", {}).Content(QByteArray(900, 'p'));
        image = dir.filePath(QStringLiteral("card.img"));
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CardImageBuilder().Label("LESBAR").Add(entry).Add(entry).Build());
    }

    // Starts the stand-in service unless `answer` is empty, and a form whose
    // drive list names `items`, the first selected.
    TForm1& Form(const QString& answer, const QStringList& items = {kCard}) {
        if (!answer.isEmpty()) {
            FakeUdisksSetup setup;
            setup.device = kCard;
            setup.file = image;
            setup.answer = answer;
            EXPECT_TRUE(bus.StartUdisks(setup)) << bus.Problem().toStdString();
        }
        for (const QString& item : items)
            drives.items.push_back(DriveItem{item, DriveKind::Removable, item});
        drives.initial = 0;
        reader = std::make_unique<UnprivilegedReader>(bus.Address());
        form = std::make_unique<TForm1>(
            FormServices{&dialogs, &errors, &ticks, &drives, reader.get()});
        return *form;
    }
    void UserClick(TButton& button) {
        form->RunUserEvent([&button] { button.Click(); });
    }
    static std::string Status(const TForm1& f) { return f.StatusBar1.SimpleText().toStdString(); }
    int OpenCalls() const { return bus.UdisksCalls().filter(QStringLiteral("OpenDevice")).size(); }

    PrivateBus bus;
    QTemporaryDir dir;
    QString image;
    FakeDialogs dialogs;
    RecordingErrorBox errors;
    FakeTicks ticks;
    FakeDriveLister drives;
    std::unique_ptr<UnprivilegedReader> reader;
    std::unique_ptr<TForm1> form;
};

TEST_F(DeviceAccessStatusTest, MasterTocReadsACardThroughTheService) {
    TForm1& f = Form(QStringLiteral("serve"));
    UserClick(f.Button2);
    ASSERT_GE(f.Memo1.Count(), 3);
    EXPECT_EQ(f.Memo1.Lines()[0], QByteArray("Datentraegerbezeichnung: LESBAR"));
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 2);
    EXPECT_EQ(Status(f), "");
    EXPECT_EQ(OpenCalls(), 1);
    EXPECT_TRUE(errors.shown.isEmpty());
}

struct FailureCase {
    const char* name;
    const char* answer;  // empty: no service on the bus
    const char* status;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class UnreadableCardTest : public DeviceAccessStatusTest,
                           public ::testing::WithParamInterface<FailureCase> {};

// The command goes on with a buffer of zeros, as with any unreadable drive,
// and the status line says why, once, whatever the command had written there.
TEST_P(UnreadableCardTest, TheStatusLineSaysWhy) {
    TForm1& f = Form(QString::fromLatin1(GetParam().answer));
    f.StatusBar1.SetSimpleText(QStringLiteral("vorher"));
    UserClick(f.Button2);
    EXPECT_EQ(Status(f), GetParam().status);
    EXPECT_EQ(f.Memo1.Lines()[0], QByteArray("Datentraegerbezeichnung: "));
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 0);
    EXPECT_TRUE(errors.shown.isEmpty());

    // Each command asks again: the user may answer the prompt this time.
    f.StatusBar1.SetSimpleText(QStringLiteral("zwischendurch"));
    UserClick(f.Button3);
    EXPECT_EQ(Status(f), GetParam().status);
    EXPECT_EQ(OpenCalls(), *GetParam().answer ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnreadableCardTest,
    ::testing::Values(
        FailureCase{"Refused", "refuse", "Not authorized to perform operation (fake)"},
        FailureCase{"PromptDismissed", "dismiss", "The authentication dialog was dismissed (fake)"},
        FailureCase{"NoService", "",
                    "Kein Lesezugriff auf /dev/gpscard-test-card - Berechtigung fehlt."}),
    [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

// A command that reads no device leaves the status line alone.
TEST_F(DeviceAccessStatusTest, ACommandWithoutDeviceReadsSaysNothing) {
    TForm1& f = Form(QStringLiteral("refuse"));
    f.StatusBar1.SetSimpleText(QStringLiteral("vorher"));
    UserClick(f.Button5);
    EXPECT_EQ(Status(f), "vorher");
    EXPECT_EQ(OpenCalls(), 0);
}

// The drive search tries the card reader like every other drive, asking the
// service, but writes no status text; the next command speaks again.
TEST_F(DeviceAccessStatusTest, TheDriveSearchStaysSilent) {
    const QString missing = dir.filePath(QStringLiteral("fehlt")) + QStringLiteral(" [system]");
    TForm1& f = Form(QStringLiteral("refuse"), {missing, kCard});
    f.StatusBar1.SetSimpleText(QStringLiteral("vorher"));
    UserClick(f.Button11);
    EXPECT_EQ(Status(f), "vorher");
    EXPECT_EQ(OpenCalls(), 1);
    EXPECT_EQ(f.DriveComboBox1.Text(), kCard);  // nothing found: the last item stays

    UserClick(f.Button2);
    EXPECT_EQ(Status(f), "Not authorized to perform operation (fake)");
}

TEST_F(DeviceAccessStatusTest, TheDriveSearchFindsACardThroughTheService) {
    const QString missing = dir.filePath(QStringLiteral("fehlt")) + QStringLiteral(" [system]");
    TForm1& f = Form(QStringLiteral("serve"), {missing, kCard});
    UserClick(f.Button11);
    EXPECT_EQ(f.DriveComboBox1.Text(), kCard);
    ASSERT_GE(f.Memo1.Count(), 1);
    EXPECT_EQ(f.Memo1.Lines()[0], QByteArray("Datentraegerbezeichnung: LESBAR"));
    EXPECT_EQ(Status(f), "");
}

}  // namespace
}  // namespace gpscard::testing
