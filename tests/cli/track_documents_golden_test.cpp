// gpx and export --as kml|geojson|csv over the demo card and a crafted card
// (a clock that jumps back, pictures without a fix or with NaN fields),
// compared byte for byte with the files in tests/data/documents. With
// GPSCARD_WRITE_GOLDEN=1 the test writes those files instead, and skips.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cli/cli_runner.h"
#include "crafted_track_card.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

const QString kGoldenDir = QStringLiteral(GPSCARD_TESTDATA_DIR "/documents");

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
