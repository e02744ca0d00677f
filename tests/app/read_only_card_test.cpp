// The card is only read. Every command runs against a stand-in card that the
// process can't write (a file of mode 0444; for root, who may write any file,
// a read-only loop device over it), reached each way the program reads a
// card: the device opened directly, the device opened by the udisks2 service,
// and the card image loaded with "Image laden". At every sector read and every
// clock reading, every descriptor the process holds on the card is looked at:
// each must be open for reading only. And the card keeps its bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <functional>
#include <set>

#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"
#include "support/private_bus.h"
#include "support/unprivileged_reader.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Looks at every descriptor of this process that is open on the card: the
// card file itself or a block device over it.
class DescriptorWatch {
public:
    void Watch(const QString& path) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        if (S_ISBLK(info.st_mode))
            devices_.insert(info.st_rdev);
        else
            files_.insert({info.st_dev, info.st_ino});
    }
    void Look() {
        for (const QString& name : QDir("/proc/self/fd").entryList(QDir::System | QDir::Files)) {
            bool number = false;
            const int fd = name.toInt(&number);
            struct stat info {};
            if (!number || ::fstat(fd, &info) != 0) continue;
            const bool onCard = S_ISBLK(info.st_mode)
                                    ? devices_.count(info.st_rdev) > 0
                                    : files_.count({info.st_dev, info.st_ino}) > 0;
            if (!onCard) continue;
            ++seen;
            const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
            if (mode != O_RDONLY) writable.push_back(mode);
        }
    }
    int seen = 0;               // descriptors on the card, counted at every look
    std::vector<int> writable;  // the access modes of any that were not read-only

private:
    std::set<dev_t> devices_;
    std::set<std::pair<dev_t, ino_t>> files_;
};

class WatchingTicks : public TickSource {
public:
    explicit WatchingTicks(DescriptorWatch& watch) : watch_(watch) {}
    uint32_t GetTickCount() override {
        watch_.Look();
        return 1000;
    }

private:
    DescriptorWatch& watch_;
};

// Looks after every read of a sector or of a run of sectors, while the
// descriptor is open.
template <typename Reader>
class WatchingReader : public Reader {
public:
    template <typename... Args>
    explicit WatchingReader(DescriptorWatch& watch, Args&&... args)
        : Reader(std::forward<Args>(args)...), watch_(watch) {}
    int reads = 0;
    int runReads = 0;
    bool ReadSector(const QString& device, int32_t n, uint8_t* buffer) override {
        const bool read = Reader::ReadSector(device, n, buffer);
        reads += read;
        watch_.Look();
        return read;
    }
    bool ReadRun(const QString& device, int64_t first, size_t bytes, uint8_t* out) override {
        const bool read = Reader::ReadRun(device, first, bytes, out);
        reads += read;
        runReads += read;
        watch_.Look();
        return read;
    }

private:
    DescriptorWatch& watch_;
};

QByteArray Jpeg(int size, QColor colour) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

FixtureEntry Entry(const QByteArray& folder, const QByteArray& file, float north, float east) {
    return fixtures::NamedEntry(folder, file).Time(12, 30).Position(north, east, 400);
}

QByteArray StandInCard() {
    FixtureEntry a = Entry("BILDER", "IMG_A", 48.1f, 11.5f);
    a.content = Jpeg(32, Qt::red);
    FixtureEntry b = Entry("BILDER", "IMG_B", 48.2f, 11.7f);
    b.content = Jpeg(48, Qt::blue);
    return CardImageBuilder()
        .Label("NURLESEN")
        .Add(Entry("INIT", "START", 48.0f, 11.4f))
        .Add(Entry("TEXT", "NOTIZ", 48.3f, 11.9f))
        .Add(a)
        .Add(b)
        .Build();
}

enum class Way { Device, Udisks };

class ReadOnlyCardTest : public FormTest, public ::testing::WithParamInterface<Way> {
protected:
    void TearDown() override {
        FormTest::TearDown();
        if (!loop_.isEmpty()) QProcess::execute("losetup", {"--detach", loop_});
    }

    // The card file, mode 0444, and the path the drive selector shows for it.
    QString MakeCard() {
        card_ = StandInCard();
        const QString file = WriteFile("card.bin", card_);
        EXPECT_TRUE(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        watch_.Watch(file);
        cardFile_ = file;
        if (GetParam() == Way::Udisks) return QStringLiteral("/dev/gpscard-test-card");
        if (geteuid() != 0) return file;
        // Root may write a file of mode 0444; a read-only loop device refuses
        // every write, also root's.
        QProcess attach;
        attach.start("losetup", {"--find", "--show", "--read-only", file});
        if (attach.waitForFinished(10000) && attach.exitCode() == 0) {
            loop_ = QString::fromLocal8Bit(attach.readAllStandardOutput()).trimmed();
            watch_.Watch(loop_);
            return loop_;
        }
        return file;
    }

    void User(const std::function<void()>& action) { form->RunUserEvent(action); }

    // Every command, as a user clicks through them, first from the drive,
    // then from an image: the card file loaded with "Image laden".
    void RunEveryCommand(TForm1& f) {
        User([&] { f.Button11.Click(); });
        ASSERT_EQ(f.DriveComboBox1.ItemIndex(), 1) << "the search did not find the card";
        User([&] { f.Button2.Click(); });
        User([&] {
            f.Edit4.SetText("2");
            f.Button3.Click();
        });
        User([&] { f.CheckBox1.SetChecked(true); });
        User([&] { f.Button6.Click(); });
        User([&] { f.Button4.Click(); });
        User([&] { f.CheckBox6.SetChecked(true); });
        User([&] { f.CheckBox7.SetChecked(true); });
        User([&] { f.CheckBox3.SetChecked(true); });
        User([&] { f.TrackBar1.SetPosition(3); });
        User([&] { f.CheckBox3.SetChecked(false); });
        User([&] { f.Button7.Click(); });
        User([&] { f.Image2MouseDown(Qt::LeftButton, {}, 5, 5); });
        User([&] { f.CheckBox3.SetChecked(false); });
        dialogs.answers.push_back(dir.filePath("kopie"));
        User([&] { f.Button8.Click(); });

        dialogs.answers.push_back(cardFile_);
        User([&] { f.Button9.Click(); });
        ASSERT_TRUE(f.State.ImageMode);
        User([&] { f.Button2.Click(); });
        User([&] { f.Button6.Click(); });
        User([&] { f.Button4.Click(); });
        User([&] { f.CheckBox3.SetChecked(true); });
        User([&] { f.TrackBar1.SetPosition(2); });
        User([&] { f.CheckBox3.SetChecked(false); });
        User([&] { f.Button7.Click(); });
        User([&] { f.Button10.Click(); });
    }

    DescriptorWatch watch_;
    WatchingTicks watchingTicks_{watch_};
    QByteArray card_;
    QString cardFile_;
    QString loop_;
};

TEST_P(ReadOnlyCardTest, NoCommandAsksForWriteAccess) {
    const QString drive = MakeCard();
    // A disk that is no card first, so the search passes over it.
    drives.items.push_back(
        DriveItem{WriteFile("leer.bin", QByteArray(4096, '\0')), DriveKind::Removable, QString()});
    drives.items.push_back(DriveItem{drive, DriveKind::Removable, drive});
    drives.initial = 0;

    PrivateBus bus;
    std::unique_ptr<DeviceReader> reader;
    int* reads = nullptr;
    int* runReads = nullptr;
    if (GetParam() == Way::Udisks) {
        ASSERT_FALSE(bus.Address().isEmpty()) << bus.Problem().toStdString();
        FakeUdisksSetup setup;
        setup.device = drive;
        setup.file = cardFile_;
        ASSERT_TRUE(bus.StartUdisks(setup)) << bus.Problem().toStdString();
        auto udisks = std::make_unique<WatchingReader<UnprivilegedReader>>(watch_, bus.Address());
        reads = &udisks->reads;
        runReads = &udisks->runReads;
        reader = std::move(udisks);
    } else {
        auto direct = std::make_unique<WatchingReader<RawDeviceReader>>(watch_);
        reads = &direct->reads;
        runReads = &direct->runReads;
        reader = std::move(direct);
    }
    form = std::make_unique<TForm1>(
        FormServices{&dialogs, &errors, &watchingTicks_, &drives, reader.get()});
    RunEveryCommand(*form);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_TRUE(watch_.writable.empty()) << watch_.writable.size() << " descriptors not read-only";
    // The commands did read the card, through descriptors the watch saw.
    EXPECT_GT(*reads, 30);
    EXPECT_GE(*runReads, 3);  // the two pictures and the copy, read in runs
    EXPECT_GT(watch_.seen, 40);
    EXPECT_EQ(FilesMatching("*.jpg").size(), 3);  // two pictures and Scroll.jpg
    // The copy ends where the last entry's file ends, inside the card's last sector.
    const QByteArray copy = ReadFile("kopie.img");
    EXPECT_GT(copy.size(), card_.size() - 512);
    EXPECT_EQ(copy, card_.left(copy.size()));
    EXPECT_EQ(ReadFile(cardFile_), card_);
    if (GetParam() == Way::Udisks) {
        const QStringList opens = bus.UdisksCalls().filter("OpenDevice");
        EXPECT_FALSE(opens.isEmpty());
        for (const QString& call : opens)
            EXPECT_TRUE(call.startsWith("OpenDevice mode=r ")) << call.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyCardTest, ::testing::Values(Way::Device, Way::Udisks),
                         [](const auto& param_info) {
                             return std::string(param_info.param == Way::Device ? "Device"
                                                                                : "Udisks");
                         });

}  // namespace
}  // namespace gpscard::testing
