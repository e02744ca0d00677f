#include "platform/dbus/udisks_device_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <array>

#include "support/private_bus.h"
#include "support/unprivileged_reader.h"

namespace gpscard {
namespace {

using testing::FakeUdisksSetup;
using testing::PrivateBus;
using testing::UnprivilegedReader;
using Sector = std::array<uint8_t, kSectorSize>;

// A device node that exists for udisks2 only.
const QString kCard = QStringLiteral("/dev/gpscard-test-card");

// The whole record of one open. Tests compare it in full, so a different mode or one more option
// fails them.
const QString kOpenCall = QStringLiteral(
    "OpenDevice mode=r flags=int:524288 auth.no_user_interaction=bool:false "
    "keys=auth.no_user_interaction,flags");

class UdisksReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty address means that the private bus did not start.
        ASSERT_FALSE(bus_.Address().isEmpty()) << bus_.Problem().toStdString();
        file_ = dir_.filePath(QStringLiteral("card.img"));
        // 512 * 13 is a multiple of 256, so only the added sector index makes the three sectors
        // differ.
        for (int i = 0; i < 3 * kSectorSize; ++i)
            bytes_.append(static_cast<char>((i * 13 + i / kSectorSize) & 0xFF));
        QFile out(file_);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes_), bytes_.size());
    }

    // Only fills in the setup; the test still has to start the service with it, and can change
    // fields before that.
    FakeUdisksSetup Setup(const QString& answer = QStringLiteral("serve")) const {
        FakeUdisksSetup setup;
        setup.device = kCard;
        setup.file = file_;
        setup.answer = answer;
        return setup;
    }
    static QByteArray AsBytes(const Sector& s) {
        return QByteArray(reinterpret_cast<const char*>(s.data()), kSectorSize);
    }
    // Leaves out the other calls, such as those that look the device up.
    QStringList OpenCalls() const {
        return bus_.UdisksCalls().filter(QStringLiteral("OpenDevice"));
    }

    PrivateBus bus_;
    QTemporaryDir dir_;
    QString file_;
    QByteArray bytes_;
};

// Whether the service offers ResolveDevice or only its object list, and
// which of a block's two paths names the device, the card reads the same.
TEST_F(UdisksReaderTest, ReadsSectorsThroughTheServiceDescriptor) {
    const struct {
        bool resolve;
        const char* listedAs;
    } cases[] = {{true, "device"}, {false, "device"}, {false, "preferred"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "resolve " << c.resolve << " " << c.listedAs);
        // A bus of its own gives each case an empty call record and a service with that case's
        // setup.
        PrivateBus bus;
        FakeUdisksSetup setup = Setup();
        setup.resolve = c.resolve;
        setup.listedAs = QString::fromLatin1(c.listedAs);
        ASSERT_TRUE(bus.StartUdisks(setup)) << bus.Problem().toStdString();

        UnprivilegedReader reader(bus.Address());
        reader.BeginSession();
        for (int32_t n : {1, 3, 2}) {
            SCOPED_TRACE(n);
            Sector sector{};
            ASSERT_TRUE(reader.ReadSector(kCard, n, sector.data()));
            EXPECT_EQ(AsBytes(sector), bytes_.mid((n - 1) * kSectorSize, kSectorSize));
        }
        // The image has three sectors, so the fourth starts at its end. This failure is no access
        // problem, as the check after the session shows.
        Sector past{};
        EXPECT_FALSE(reader.ReadSector(kCard, 4, past.data()));
        reader.EndSession();

        // Four reads, one of them failed, still make a single OpenDevice call.
        EXPECT_EQ(bus.UdisksCalls().filter(QStringLiteral("OpenDevice")), QStringList{kOpenCall});
        EXPECT_EQ(reader.descriptors.size(), 1u);
        EXPECT_EQ(reader.TakeAccessProblem(), std::nullopt);
    }
}

TEST_F(UdisksReaderTest, TheDescriptorIsClosedWhenTheSessionEnds) {
    ASSERT_TRUE(bus_.StartUdisks(Setup())) << bus_.Problem().toStdString();
    UnprivilegedReader reader(bus_.Address());
    reader.BeginSession();
    Sector sector{};
    ASSERT_TRUE(reader.ReadSector(kCard, 1, sector.data()));
    ASSERT_EQ(reader.descriptors.size(), 1u);
    // Shows that the number was open, so the -1 after EndSession means that the session's end
    // closed it.
    EXPECT_NE(fcntl(reader.descriptors[0], F_GETFD), -1);
    reader.EndSession();
    EXPECT_EQ(fcntl(reader.descriptors[0], F_GETFD), -1);
}

// Each failure leaves the read failed and names its reason once.
TEST_F(UdisksReaderTest, AFailedOpenNamesItsReasonOnce) {
    const QString noAccess =
        QStringLiteral("Kein Lesezugriff auf ") + kCard + QStringLiteral(" - Berechtigung fehlt.");
    // A refusal or a dismissed dialog passes on the service's own words; the other cases fall back
    // on the general text. For the unknown device the lookup already fails, so OpenDevice is never
    // called. After "writable" the service was asked, yet the reader keeps no descriptor.
    const struct {
        const char* answer;  // nullptr: no service on the bus
        QString device;
        QString problem;
        int openCalls;
    } cases[] = {
        {"refuse", kCard, QStringLiteral("Not authorized to perform operation (fake)"), 1},
        {"dismiss", kCard, QStringLiteral("The authentication dialog was dismissed (fake)"), 1},
        {"writable", kCard, noAccess, 1},
        {nullptr, kCard, noAccess, 0},
        {"serve", QStringLiteral("/dev/gpscard-unknown"),
         QStringLiteral("Kein Lesezugriff auf /dev/gpscard-unknown - Berechtigung fehlt."), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "no service");
        PrivateBus bus;
        if (c.answer) {
            ASSERT_TRUE(bus.StartUdisks(Setup(QString::fromLatin1(c.answer))));
        }

        UnprivilegedReader reader(bus.Address());
        reader.BeginSession();
        Sector sector;
        // A failed read must leave the caller's buffer as it was, which this fill makes visible.
        sector.fill(0x5A);
        // Three failed reads in one session share one attempt to open, and so one reason.
        for (int32_t n : {2, 1, 2}) EXPECT_FALSE(reader.ReadSector(c.device, n, sector.data()));
        EXPECT_EQ(AsBytes(sector), QByteArray(kSectorSize, '\x5A'));
        reader.EndSession();

        EXPECT_EQ(reader.TakeAccessProblem(), std::optional<QString>(c.problem));
        // Taking the reason clears it, so a second call finds nothing.
        EXPECT_EQ(reader.TakeAccessProblem(), std::nullopt);
        EXPECT_EQ(bus.UdisksCalls().filter(QStringLiteral("OpenDevice")).size(), c.openCalls);
        EXPECT_TRUE(reader.descriptors.empty());
    }
}

TEST_F(UdisksReaderTest, NoBusAtAllLeavesTheReadFailedWithAReason) {
    // Nothing creates this socket, so the connection itself fails, before any service could
    // answer.
    UnprivilegedReader reader(QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("none")));
    Sector sector{};
    // Read without a session: the reason still has to outlast the read until it is taken.
    EXPECT_FALSE(reader.ReadSector(kCard, 1, sector.data()));
    EXPECT_EQ(reader.TakeAccessProblem(), std::optional<QString>(NoReadAccessText(kCard)));
}

// A session asks the service once per device; the next session asks again,
// so a user who was refused can try once more with the next command.
TEST_F(UdisksReaderTest, EachSessionAsksTheServiceOnce) {
    ASSERT_TRUE(bus_.StartUdisks(Setup(QStringLiteral("refuse"))));
    UnprivilegedReader reader(bus_.Address());
    for (int session = 1; session <= 2; ++session) {
        reader.BeginSession();
        Sector sector{};
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(reader.ReadSector(kCard, 1, sector.data()));
        reader.EndSession();
        // The record adds up over both sessions: one call after the first five reads, two after
        // the next five.
        EXPECT_EQ(OpenCalls().size(), session);
        EXPECT_TRUE(reader.TakeAccessProblem().has_value());
    }
}

// The service is only asked when the user may not open the device: a device
// that opens, or a path that names nothing, never reaches it.
TEST_F(UdisksReaderTest, OnlyAWantOfPermissionReachesTheService) {
    ASSERT_TRUE(bus_.StartUdisks(Setup()));
    UnprivilegedReader reader(bus_.Address());
    Sector sector{};
    // The test's user may open this file, so the read needs no help from the service.
    ASSERT_TRUE(reader.ReadSector(file_, 2, sector.data()));
    EXPECT_EQ(AsBytes(sector), bytes_.mid(kSectorSize, kSectorSize));
    EXPECT_FALSE(reader.ReadSector(file_ + QStringLiteral(" [disk]"), 1, sector.data()));
    EXPECT_FALSE(reader.ReadSector(QString(), 1, sector.data()));
    // Looks at the whole record, not just OpenDevice, so even a lookup would fail the test.
    EXPECT_TRUE(bus_.UdisksCalls().isEmpty()) << bus_.UdisksCalls().join(u'\n').toStdString();
    EXPECT_EQ(reader.TakeAccessProblem(), std::nullopt);
}

// A bus other than the system bus comes only from the code that makes the
// reader: an address in the environment leaves the program on the system bus.
TEST_F(UdisksReaderTest, TheEnvironmentCannotPointTheReaderAtAnotherBus) {
    ASSERT_TRUE(bus_.StartUdisks(Setup()));
    const QByteArray name = QByteArrayLiteral("GPSCARD_UDISKS_BUS_ADDRESS");
    const QByteArray previous = qgetenv(name.constData());
    // The variable is set only while the two readers are made, and put back before either reads.
    qputenv(name.constData(), bus_.Address().toUtf8());
    UnprivilegedReader fromEnvironment;
    UnprivilegedReader fromCode(bus_.Address());
    // An unset variable and an empty one look alike here, and both end up unset.
    if (previous.isEmpty())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), previous);

    Sector sector{};
    // The result is left open because it depends on the system bus of the machine; what counts is
    // that the private bus saw no call.
    fromEnvironment.ReadSector(kCard, 3, sector.data());
    EXPECT_EQ(OpenCalls(), QStringList());
    ASSERT_TRUE(fromCode.ReadSector(kCard, 3, sector.data()));
    EXPECT_EQ(AsBytes(sector), bytes_.mid(2 * kSectorSize, kSectorSize));
    EXPECT_EQ(OpenCalls(), QStringList{kOpenCall});
}

}  // namespace
}  // namespace gpscard
