// gpx and export --as kml|geojson|csv over the demo card and a crafted card
// (a clock that jumps back, pictures without a fix or with NaN fields),
// compared byte for byte with the files in tests/data/documents. With
// GPSCARD_WRITE_GOLDEN=1 the test writes those files instead, and skips.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

const QString kGoldenDir = QStringLiteral(GPSCARD_TESTDATA_DIR "/documents");

FixtureEntry At(const QByteArray& folder, const QByteArray& file, float north, float east,
                float altitude, uint8_t minute, uint8_t second = 0) {
    FixtureEntry e;
    e.folder = folder;
    e.file = file;
    e.date = {21, 6, 26};
    e.hour = 9;
    e.minute = minute;
    e.second = second;
    e.north = north;
    e.east = east;
    e.altitude = altitude;
    e.content = QByteArray(700 + minute, static_cast<char>(minute));
    return e;
}

// Every case a track document has to get right, in an order that makes the
// clock go backwards twice.
QByteArray CraftedCard() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FixtureEntry badDate = At("TEXT", "NOTIZ", 47.75f, 180.0f, 100.0f, 30);
    badDate.date = {1, 13, 26};
    FixtureEntry midnight = At("BILDER", "SPAET", 51.5f, -0.125f, 20.0f, 0);
    midnight.hour = 23;
    midnight.date = {20, 6, 26};
    return CardImageBuilder()
        .Label("CRAFT&<\"")
        .Add(At("INIT", "INIT0001", 48.1f, 11.25f, 512.0f, 0))
        .Add(At("BILDER", "IMG&1,\"a\"", 48.137154f, 11.576124f, 519.5f, 5))
        .Add(At("BILDER", "NOFIX", 0.0f, 0.0f, 0.0f, 6))
        .Add(At("BILDER", "SUED", -33.875f, -18.5f, -3.0f, 2))  // back in time
        .Add(At("BILDER", "NOHEIGHT", -33.9f, -18.25f, nan, 3))
        .Add(At("BILDER", "NANLAT", nan, 18.25f, 10.0f, 4))
        .Add(badDate)
        .Add(At("BILDER", "TWICE", 10.0f, 20.0f, 30.0f, 7, 1))
        .Add(At("BILDER", "TWICE", 10.5f, 20.5f, 31.0f, 7, 1))
        .Add(midnight)  // back to the day before
        .Add(At("BILDER", "OFFGLOBE", 95.0f, 10.0f, 1.0f, 8))
        .Build();
}

// What changes from run to run: the program's version and the time the
// document was made.
QByteArray Steady(QByteArray document) {
    document.replace(QByteArray("gpscard-cli " GPSCARD_VERSION), "gpscard-cli VERSION");
    static const QRegularExpression made(QStringLiteral("(<metadata>\n(?:.*\n)*?    <time>)[^<]*"));
    return QString::fromUtf8(document).replace(made, QStringLiteral("\\1NOW")).toUtf8();
}

TEST(TrackDocumentsGoldenTest, EveryDocumentIsItsGoldenFile) {
    QTemporaryDir dir;
    const QString crafted = dir.filePath(QStringLiteral("crafted.img"));
    ASSERT_TRUE(WriteFile(crafted, CraftedCard()));
    const struct {
        const char* card;
        QString image;
        QStringList links;
    } cards[] = {
        {"demo", QStringLiteral(GPSCARD_DEMO_CARD_IMAGE), {}},
        {"crafted", crafted, {QStringLiteral("--links-to"), QStringLiteral("Bilder & Co")}},
    };
    const struct {
        const char* suffix;
        QStringList command;
    } documents[] = {
        {"gpx", {QStringLiteral("gpx")}},
        {"kml", {QStringLiteral("export"), QStringLiteral("--as"), QStringLiteral("kml")}},
        {"geojson", {QStringLiteral("export"), QStringLiteral("--as"), QStringLiteral("geojson")}},
        {"csv", {QStringLiteral("export"), QStringLiteral("--as"), QStringLiteral("csv")}},
    };
    const bool write = qEnvironmentVariableIntValue("GPSCARD_WRITE_GOLDEN") == 1;
    for (const auto& card : cards) {
        for (const auto& document : documents) {
            const QString name = QStringLiteral("%1.%2").arg(card.card, document.suffix);
            const CliRun run = RunCli(document.command + card.links + QStringList{card.image});
            ASSERT_EQ(run.exitCode, 0) << name.toStdString() << ": " << run.err.toStdString();
            EXPECT_EQ(run.err.toStdString(), "") << name.toStdString();
            const QString path = kGoldenDir + u'/' + name;
            if (write) {
                ASSERT_TRUE(QDir().mkpath(kGoldenDir));
                ASSERT_TRUE(WriteFile(path, Steady(run.out)));
                continue;
            }
            const QByteArray golden = ReadFile(path);
            ASSERT_FALSE(golden.isEmpty()) << path.toStdString() << " is missing";
            EXPECT_EQ(Steady(run.out).toStdString(), golden.toStdString()) << name.toStdString();
        }
    }
    if (write) GTEST_SKIP() << "golden files written to " << kGoldenDir.toStdString();
}

}  // namespace
}  // namespace gpscard::testing
