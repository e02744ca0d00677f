// Damaged entries and files that claim far more than any picture or sidecar
// (sparse files of hundreds of megabytes or gigabytes) under an address
// space limit that holding one of them whole would break: each command
// goes through to its end, tells what it left out, and writes the rest.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Less than the 256 MiB entry: a streamed run took less than 150,000 KiB.
constexpr int kAddressLimitKiB = 250000;
constexpr int32_t kBigSectors = 256 * 2048;
const QString kBig = QStringLiteral("BIG_2027-02-01_000001.jpg");
// What map says at its end, the big picture written without a thumbnail.
const QByteArray kMapSummary =
    "gpscard-cli: card.img: map in m: 1 of 1 pictures, 0 thumbnails, 19 files of the page; open "
    "m/index.html\n";
const QString kSmall = QStringLiteral("SMALL_2027-02-01_000001.jpg");

FixtureEntry At(const QByteArray& file) {
    return fixtures::NamedEntry("BILDER", file)
        .Date(1, 2, 27)
        .Time(0, 0, 1)
        .Position(48.25f, 11.5f);
}

// A card whose one picture entry claims 256 MiB, its sectors a hole.
void WriteBigCard(const QString& path) {
    FixtureEntry e = At("BIG");
    e.startSector = 100;
    e.endSector = 100 + kBigSectors - 1;
    e.endSegmentBytes = 513;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(CardImageBuilder().Add(e).Build()), 0);
    ASSERT_TRUE(file.resize((100 + int64_t{kBigSectors}) * 512));
}

// A card of one small picture, extracted, with a sidecar of 2.5 GB (a hole)
// beside it.
void WriteSmallCardAndHugeSidecar(const QDir& dir) {
    ASSERT_TRUE(CardImageBuilder()
                    .Add(At("SMALL").Content(fixtures::PatternBytes(3000, 13, 5)))
                    .WriteTo(dir.filePath(QStringLiteral("card.img"))));
    ASSERT_EQ(RunCli({"extract", "-C", "pics", "card.img"}, dir.path()).exitCode, 0);
    QFile sidecar(dir.filePath(QStringLiteral("pics/") + kSmall + QStringLiteral(".xmp")));
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sidecar.resize(int64_t{2560} << 20));
}

TEST(CliMemoryBoundTest, WhatClaimsFarMoreThanAPictureIsNeverHeldWhole) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer reserves far more address space than the limit";
    const struct {
        const char* what;
        std::function<void(const QDir&)> setup;
        QString command;  // run by bash under the limit, the program as $0
        QByteArray err;
        QString file;  // below the folder: a file written in spite of it
        int64_t fileBytes;
        QString textFile = {};  // and one that holds `text`
        QByteArray text = {};
    } cases[] = {
        {"extract --geotag --sidecar", [](const QDir& d) { WriteBigCard(d.filePath("card.img")); },
         "extract --geotag --sidecar --tz UTC -C out card.img",
         "gpscard-cli: card.img: entry 1: too_large: 268435456 bytes are more than the 64 MiB a "
         "picture is tagged in; written untagged\n",
         "out/" + kBig, int64_t{kBigSectors} * 512,
         // Its sidecar, made from its first bytes.
         "out/" + kBig + ".xmp", "exif:GPSLatitude=\"48,15.000000N\""},
        {"map", [](const QDir& d) { WriteBigCard(d.filePath("card.img")); },
         "map --tiles none -C m card.img",
         "gpscard-cli: card.img: entry 1: too_large: m/pictures/" + kBig.toUtf8() +
             " holds more than the 64 MiB a thumbnail is made from; no thumbnail\n" + kMapSummary,
         "m/index.html", -1, "m/data.js", kBig.toUtf8()},
        {"map --geotag", [](const QDir& d) { WriteBigCard(d.filePath("card.img")); },
         "map --geotag --tiles none -C m card.img",
         "gpscard-cli: card.img: entry 1: too_large: 268435456 bytes are more than the 64 MiB a "
         "picture is tagged in; written untagged\n"
         "gpscard-cli: card.img: entry 1: too_large: m/pictures/" +
             kBig.toUtf8() +
             " holds more than the 64 MiB a thumbnail is made from; no thumbnail\n" + kMapSummary,
         "m/pictures/" + kBig, int64_t{kBigSectors} * 512},
        {"tag --sidecar --force", WriteSmallCardAndHugeSidecar,
         "tag --card card.img --sidecar --force pics",
         "gpscard-cli: card.img: entry 1: too_large: pics/" + kSmall.toUtf8() +
             ".xmp: the sidecar holds 2684354560 bytes, more than the 4 MiB a sidecar is merged "
             "in; left as it is\n",
         "pics/" + kSmall + ".xmp", int64_t{2560} << 20},
        {"extract --sidecar --force", WriteSmallCardAndHugeSidecar,
         "extract --sidecar --force -C pics card.img",
         "gpscard-cli: card.img: entry 1: too_large: pics/" + kSmall.toUtf8() +
             ".xmp: the sidecar holds 2684354560 bytes, more than the 4 MiB a sidecar is merged "
             "in; left as it is\n",
         "pics/" + kSmall + ".xmp", int64_t{2560} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        c.setup(QDir(dir.path()));
        QProcess shell;
        shell.setProcessEnvironment(CliEnvironment());
        shell.setWorkingDirectory(dir.path());
        shell.start(
            QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"),
             QStringLiteral("ulimit -v %1; exec \"$0\" %2").arg(kAddressLimitKiB).arg(c.command),
             CliProgram()});
        ASSERT_TRUE(shell.waitForFinished(60000));
        const QByteArray err = shell.readAllStandardError();
        EXPECT_EQ(shell.exitCode(), 3) << err.toStdString();
        EXPECT_EQ(err, c.err);
        const QFileInfo file(dir.filePath(c.file));
        EXPECT_TRUE(file.isFile()) << c.file.toStdString();
        if (c.fileBytes >= 0) {
            EXPECT_EQ(file.size(), c.fileBytes);
        }
        if (!c.textFile.isEmpty()) {
            EXPECT_TRUE(ReadAll(dir.filePath(c.textFile)).contains(c.text))
                << c.textFile.toStdString();
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
