// Which sources gpscard-cli takes for a card: cards of 2 GiB and more (their
// size fields have the top bit set), 64 GiB images, files of other kinds,
// and images cut short.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <random>

#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::EncodeInt32LE;
using fixtures::FixtureEntry;

// Builds card images and look-alike files in a temporary folder, runs the command line program on
// them and checks exit status, stdout, stderr and the files written. Expected sizes and contents
// come from the same builder entries that made the image, so a test compares the program with its
// own input. Three outcomes are covered: 0 for a readable card, 1 for a source refused as no card,
// 3 for a card cut short. On sparse images the far picture's bytes are written separately from the
// builder's image, because the builder holds only its entry.
constexpr int64_t kSparseBytes = int64_t{64} << 30;
// A picture's first sector past 4 GiB, on the 64 GiB image.
constexpr int32_t kFarSector = 10'000'000;

// The minute goes into both the entry's time and the pattern arguments. The date is day, month and
// two-digit year, so minute 1 shows up as 2026-06-21_090100 in an extracted file's name.
FixtureEntry Picture(const QByteArray& file, uint8_t minute, int bytes) {
    return fixtures::NamedEntry("BILDER", file)
        .Date(21, 6, 26)
        .Time(9, minute)
        .Position(-33.5f, 151.25f, 12.5f)
        .Content(fixtures::PatternBytes(bytes, 13, minute));
}

FixtureEntry Init() { return fixtures::NamedEntry("INIT", "INIT0001"); }

// Serves both the writing of the image and the later comparison, so the two must go on calling it
// with the same arguments. 1300 bytes fill two sectors and 276 bytes of a third.
QByteArray FarContent() { return Picture("FAR", 5, 1300).content.value(); }

// A card whose VolumeSize field holds `volume` as 32 bits. On a sparse image
// a third picture lies past 4 GiB; the last entry's file stays near the
// start, so the card's image is small.
CardImageBuilder BigCard(uint32_t volume, bool sparse) {
    CardImageBuilder card;
    // The field is signed: 2147483653 is stored as -2147483643 and 4294966784 as -512, with the
    // same 32 bits.
    card.Label("BIGCARD").VolumeSize(static_cast<int32_t>(volume));
    card.Add(Init()).Add(Picture("IMG1", 1, 1500));
    if (sparse) {
        // The entry only names its sectors. With the content kept, the far bytes would belong to
        // the builder's image; WriteSparse puts them at the same sector instead.
        FixtureEntry far = Picture("FAR", 5, 0);
        far.content.reset();
        fixtures::SetContentSectors(far, kFarSector, FarContent().size());
        card.Add(far);
    }
    // Must stay the last entry: the test works out the card's used bytes from the last entry's
    // end.
    card.Add(Picture("IMG2", 2, 700));
    return card;
}

// Needs a file system with sparse files, or the image takes up its full 64 GiB.
bool WriteSparse(const QString& path, const QByteArray& card) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The steps run in this order and stop at the first failure: the card at offset 0, the growth
    // to full size, then the far picture at 10,000,000 * 512 = 5,120,000,000. That offset doesn't
    // fit 32 bits, hence the int64_t.
    return file.write(card) == card.size() && file.resize(kSparseBytes) &&
           file.seek(int64_t{kFarSector} * fixtures::kSectorSize) &&
           file.write(FarContent()) == FarContent().size() && file.flush();
}

// A file that can't be opened gives an empty array, so a missing output shows up as a failed
// comparison.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text that is no JSON object gives an empty object; numbers looked up in it read as 0.
QJsonObject JsonOf(const QByteArray& line) { return QJsonDocument::fromJson(line).object(); }

// A new folder for each test. Run passes it to the program, so a plain card.img in the arguments
// and Path("card.img") mean the same file.
class CliCardKindTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    CliRun Run(const QStringList& args) { return RunCli(args, dir.path()); }
    QTemporaryDir dir;
};

// Every command takes cards of 2 GiB and more, also on a 64 GiB image, and
// shows their sizes as counts without a sign.
TEST_F(CliCardKindTest, EveryCommandTakesCardsOfTwoGibibytesAndMore) {
    // Both volumes have the top bit set: 2147483653 is just past 2 GiB, 4294966784 is the last
    // multiple of 512 below 4 GiB.
    const struct {
        uint32_t volume;
        bool sparse;
    } cases[] = {{(1u << 31) + 5, false},
                 {0xFFFFFFFFu - 511, false},
                 {(1u << 31) + 5, true},
                 {0xFFFFFFFFu - 511, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.volume) + (c.sparse ? " on 64 GiB" : ""));
        const CardImageBuilder card = BigCard(c.volume, c.sparse);
        const QString image = Path(QStringLiteral("card.img"));
        QFile::remove(image);
        ASSERT_TRUE(c.sparse ? WriteSparse(image, card.Build()) : card.WriteTo(image));
        const int pictures = c.sparse ? 3 : 2;

        const CliRun info = Run({"info", "card.img"});
        EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
        EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
        // The unsigned number between two line breaks has to match the whole line, so a size
        // printed as -512 fails.
        EXPECT_TRUE(info.out.contains("\nvolume_size: " + QByteArray::number(c.volume) + "\n"))
            << info.out.toStdString();
        EXPECT_TRUE(info.out.contains("\nshort_source: none\n"));
        if (c.sparse) {
            EXPECT_TRUE(info.out.contains("\nsource_bytes: 68719476736\n"));
        }
        const QJsonObject json = JsonOf(Run({"info", "--json", "card.img"}).out);
        EXPECT_EQ(json["volume_size"].toInteger(), int64_t{c.volume});
        const FixtureEntry last = card.Entry(card.EntriesAdded());
        // The full sectors before the last one, plus the bytes used in it; endSegmentBytes is one
        // more than those. An endSector of 8 with 189 gives 4096 + 188 = 4284.
        const int64_t used = int64_t{last.endSector} * 512 + last.endSegmentBytes - 1;
        EXPECT_EQ(json["used_bytes"].toInteger(), used);

        const CliRun list = Run({"list", "card.img"});
        EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
        // One header line and a line per entry: 4 lines for three entries, 5 with the far picture.
        EXPECT_EQ(list.out.count('\n'), 1 + card.EntriesAdded());

        const CliRun extract = Run({"extract", "-C", "pics", "card.img"});
        EXPECT_EQ(extract.exitCode, 0) << extract.err.toStdString();
        EXPECT_EQ(extract.out.count('\n'), pictures) << extract.out.toStdString();
        // Entry 1 is the INIT entry, which yields no picture file.
        for (int n = 2; n <= card.EntriesAdded(); ++n) {
            const FixtureEntry entry = card.Entry(n);
            // The seconds are appended separately, since arg() would read "%200" as place marker
            // 20. The fixed 0 before the minute holds only for minutes below 10.
            const QString name = QStringLiteral("pics/%1_2026-06-21_090%2")
                                     .arg(QString::fromLatin1(entry.file))
                                     .arg(int{entry.minute}) +
                                 QStringLiteral("00.jpg");
            // The far entry carries no content of its own, so FarContent() stands in for it.
            EXPECT_EQ(ReadAll(Path(name)), entry.content.value_or(FarContent()))
                << name.toStdString();
        }
        // Otherwise the next round would meet files of the same names, and a failed extraction
        // could pass on the old ones.
        QDir(Path(QStringLiteral("pics"))).removeRecursively();

        const CliRun gpx = Run({"gpx", "card.img"});
        EXPECT_EQ(gpx.exitCode, 0) << gpx.err.toStdString();
        EXPECT_EQ(gpx.out.count("<trkpt lat=\"-33.5\" lon=\"151.25\">"), pictures);

        const CliRun geojson = Run({"export", "--as", "geojson", "card.img"});
        EXPECT_EQ(geojson.exitCode, 0) << geojson.err.toStdString();
        // GeoJSON puts longitude first, the reverse of the GPX attributes above. The comma at the
        // end lets a third number follow.
        EXPECT_EQ(geojson.out.count("{\"type\":\"Point\",\"coordinates\":[151.25,-33.5,"), pictures)
            << geojson.out.toStdString();

        QFile::remove(Path(QStringLiteral("copy.img")));
        const CliRun copy = Run({"image", "-o", "copy.img", "card.img"});
        EXPECT_EQ(copy.exitCode, 0) << copy.err.toStdString();
        const QByteArray copied = ReadAll(Path(QStringLiteral("copy.img")));
        // The copy stops at the last entry's end, so even from the 64 GiB image it is small and
        // leaves the far picture out.
        EXPECT_EQ(copied.size(), used);
        EXPECT_EQ(copied, card.Build().left(copied.size()));
    }
}

QByteArray TextFile() {
    QByteArray text;
    // The 73-byte line is repeated 274 times, which gives the 20002 bytes that the expected
    // message quotes. Changing the text changes that message.
    while (text.size() < 20000)
        text += "A line of plain text, as a README or a log holds it, ended by a newline.\n";
    return text;
}

// Noise from a fixed seed. The expected entry count is read from the encoded bytes, so picture
// size, seed and quality are tied to that message.
QByteArray JpegFile() {
    QImage picture(160, 120, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, random() & 0xFFFFFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

// The standard fixes the sequence of std::mt19937 for a given seed, so the sector numbers in the
// expected message stay the same everywhere.
QByteArray RandomFile() {
    std::mt19937 random(2026);
    QByteArray bytes(64 * 1024, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// A FAT file system as mkfs.vfat makes one on a whole medium.
QByteArray FatImage(const QString& path) {
    // With -C, mkfs.vfat creates the file itself and refuses one that exists. The size is in
    // blocks of 1024 bytes, so 2048 makes 2 MiB.
    QFile::remove(path);
    QProcess mkfs;
    mkfs.start(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), path, QStringLiteral("2048")});
    // A missing mkfs.vfat ends here too. The empty result then fails the caller's size check
    // instead of passing as a FAT image.
    if (!mkfs.waitForFinished(30000) || mkfs.exitCode() != 0) return {};
    return ReadAll(path);
}

// A card of another kind, as a camera or a computer partitions one: a
// protective MBR and a GPT header in sector 2.
QByteArray GptCard() {
    QByteArray image(1024 * 1024, '\0');
    image[446 + 4] = '\xEE';
    image[510] = '\x55';
    image[511] = '\xAA';
    // GPT sector numbers are 64 bits wide, written here as a low and a high half. 1 MiB has 2048
    // sectors, so the backup header's number is 2047.
    QByteArray header = QByteArrayLiteral("EFI PART") + EncodeInt32LE(0x00010000) +
                        EncodeInt32LE(92) + EncodeInt32LE(0x1D2C3B4A) + EncodeInt32LE(0) +
                        EncodeInt32LE(1) + EncodeInt32LE(0) + EncodeInt32LE(2047) +
                        EncodeInt32LE(0) + EncodeInt32LE(34) + EncodeInt32LE(0) +
                        EncodeInt32LE(2014) + EncodeInt32LE(0);
    image.replace(512, header.size(), header);
    return image;
}

// Files that are no card are refused with the test they failed, by every
// command that reads a card.
TEST_F(CliCardKindTest, FilesThatAreNoCardSayWhichTestTheyFailed) {
    const struct {
        const char* name;
        // A function, so that the bytes are made only when the case's turn comes; the FAT case
        // also needs the fixture's folder.
        std::function<QByteArray()> bytes;
        const char* reason;
    } cases[] = {
        {"text", TextFile,
         "its TOC would end at sector 1869357153, past the end of the source "
         "(20002 bytes)"},
        {"jpeg", JpegFile, "its Master-TOC gives -2071756166 entries"},
        {"zeros", [] { return QByteArray(256 * 1024, '\0'); },
         "its Master-TOC gives a card size of 0 bytes"},
        {"fat", [this] { return FatImage(Path(QStringLiteral("fat.tmp"))); },
         "its Master-TOC gives a card size of 0 bytes"},
        {"random", RandomFile,
         "its TOC would begin at sector 805749609 and end at sector 650123976"},
        {"gpt", GptCard, "its Master-TOC gives 0 bytes in use"},
        {"a card of too many entries",
         [] { return CardImageBuilder().Add(Init()).EntryCount(9).Build(); },
         "its Master-TOC gives 9 entries, more than its 1 TOC sector(s) (3 to 3) hold"},
        {"a card whose records are no card's",
         [] {
             CardImageBuilder card;
             card.Add(Init());
             // Four records that start after they end. With the INIT entry that makes five, of
             // which one is in order; the first bad one is entry 2, 900 to 20.
             for (int n = 0; n < 4; ++n) {
                 FixtureEntry bad = Picture("BAD", 1, 0);
                 bad.content.reset();
                 bad.startSector = 900 + n;
                 bad.endSector = 20;
                 card.Add(bad);
             }
             return card.Build();
         },
         "only 1 of its first 5 TOC entries name sectors in order inside the card (entry 2 "
         "names sectors 900 to 20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bytes();
        ASSERT_GT(bytes.size(), 1024);
        QFile file(Path(QStringLiteral("other.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        // Closing writes out what QFile still buffers, before another process reads the file.
        file.close();
        for (const char* command : {"info", "list", "extract", "gpx", "image"}) {
            QStringList args{QString::fromLatin1(command)};
            if (QByteArray(command) == "image")
                args << QStringLiteral("-o") << QStringLiteral("x.img");
            args << QStringLiteral("other.bin");
            const CliRun run = Run(args);
            EXPECT_EQ(run.exitCode, 1) << command << ": " << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << command;
            EXPECT_TRUE(run.err.startsWith(
                QByteArray("gpscard-cli: other.bin: is no logger card: ") + c.reason))
                << command << ": " << run.err.toStdString();
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        }
        // The refused image command must not leave even an empty output file.
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.img"))));
    }
}

// An image cut short inside its pictures: every command does what it can,
// says so in one line and ends with 3.
TEST_F(CliCardKindTest, AnImageCutShortEndsEveryCommandWithShortSource) {
    CardImageBuilder card;
    card.Add(Init()).Add(Picture("IMG1", 1, 1500)).Add(Picture("IMG2", 2, 700));
    const QByteArray whole = card.Build();
    const int64_t cardBytes =
        int64_t{card.Entry(3).endSector} * 512 + card.Entry(3).endSegmentBytes - 1;
    // Five whole sectors, the 2560 bytes quoted in the messages below.
    const QByteArray cut = whole.left(5 * 512);
    QFile file(Path(QStringLiteral("cut.img")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(cut), cut.size());
    file.close();
    const QByteArray line =
        "gpscard-cli: cut.img: short_source: the source holds 2560 of the "
        "card's " +
        QByteArray::number(cardBytes) + " bytes; it was likely cut short\n";
    const QList<QStringList> commands = {
        {"info", "cut.img"},
        {"list", "cut.img"},
        {"gpx", "cut.img"},
        {"export", "--as", "kml", "cut.img"},
        {"extract", "-C", "pics", "cut.img"},
        {"image", "-o", "copy.img", "cut.img"},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        // Only the start is compared, since a command may add messages of its own after this line.
        EXPECT_TRUE(run.err.startsWith(line)) << run.err.toStdString();
        EXPECT_EQ(run.err.count("short_source"), 1);
    }
    EXPECT_TRUE(
        Run({"info", "cut.img"})
            .out.contains("\nshort_source: 2560 of " + QByteArray::number(cardBytes) + " bytes\n"));
    const QJsonObject json =
        JsonOf(Run({"info", "--json", "cut.img"}).out)["short_source"].toObject();
    EXPECT_EQ(json["held"].toInteger(), 2560);
    EXPECT_EQ(json["card"].toInteger(), cardBytes);
    // The whole card is no short source.
    ASSERT_TRUE(card.WriteTo(Path(QStringLiteral("whole.img"))));
    const CliRun wholeRun = Run({"info", "--json", "whole.img"});
    EXPECT_EQ(wholeRun.exitCode, 0) << wholeRun.err.toStdString();
    EXPECT_TRUE(JsonOf(wholeRun.out)["short_source"].isNull());
}

}  // namespace
}  // namespace gpscard::testing
