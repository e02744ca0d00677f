// export --as kmz, opened as Google Earth opens a KMZ: a ZIP whose first
// entry is doc.kml, every link of a balloon naming an entry of the archive,
// relative to doc.kml, each a thumbnail; unzip finds the archive sound and
// file knows it for a KMZ.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "cli/cli_runner.h"
#include "crafted_track_card.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

// The balloons' HTML, one per placemark with a description.
QStringList Balloons(const QByteArray& kml) {
    QStringList balloons;
    QXmlStreamReader xml(kml);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"description")
            balloons << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return balloons;
}

TEST(KmzExportTest, OpensAsGoogleEarthOpensAKmz) {
    if (const QString missing = MissingTool({"unzip", "file"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString crafted = dir.filePath("crafted.img");
    ASSERT_TRUE(WriteFile(crafted, CraftedCard()));
    for (const QString& card : {QStringLiteral(GPSCARD_DEMO_CARD_IMAGE), crafted}) {
        const QString name = QFileInfo(card).baseName();
        SCOPED_TRACE(name.toStdString());
        const QString kmz = dir.filePath(name + ".kmz");
        const CliRun run = RunCli({"export", "--as", "kmz", "-o", kmz, card});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        const ToolRun test = RunTool("unzip", {"-t", kmz});
        EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
        const QStringList entries =
            QString::fromUtf8(RunTool("unzip", {"-Z1", kmz}).out).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.front(), QStringLiteral("doc.kml"));
        EXPECT_TRUE(RunTool("file", {"-k", kmz}).out.contains("Compressed Google KML Document"));

        const QString folder = dir.filePath(name + "-unzipped");
        ASSERT_EQ(RunTool("unzip", {"-q", "-d", folder, kmz}).exitCode, 0);
        QFile doc(folder + "/doc.kml");
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        const QStringList balloons = Balloons(doc.readAll());
        ASSERT_FALSE(balloons.isEmpty());
        static const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
        static const QRegularExpression utc(
            QStringLiteral("UTC \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
        int thumbnails = 0;
        for (const QString& balloon : balloons) {
            const QRegularExpressionMatch link = image.match(balloon);
            ASSERT_TRUE(link.hasMatch()) << balloon.toStdString();
            // Relative to doc.kml, inside the archive.
            const QString target = QUrl::fromPercentEncoding(link.captured(1).toUtf8());
            EXPECT_TRUE(target.startsWith(u"files/")) << target.toStdString();
            EXPECT_TRUE(entries.contains(target))
                << target.toStdString() << " is not in the archive";
            EXPECT_TRUE(utc.match(balloon).hasMatch()) << balloon.toStdString();
            const QImage picture(folder + u'/' + target);
            if (!picture.isNull()) {
                ++thumbnails;
                EXPECT_LE(std::max(picture.width(), picture.height()), 320) << target.toStdString();
            }
        }
        // Every picture of the demo card decodes: each balloon shows its thumbnail.
        if (card == QStringLiteral(GPSCARD_DEMO_CARD_IMAGE)) {
            EXPECT_EQ(thumbnails, balloons.size());
            EXPECT_EQ(balloons.size(), 58);
            EXPECT_TRUE(balloons.front().contains("+02:00 Europe/Berlin"))
                << balloons.front().toStdString();
        }
    }
}

// A KMZ is written whole or not at all, and never onto a file without --force.
TEST(KmzExportTest, ReplacesNothingUnasked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kmz = dir.filePath("demo.kmz");
    ASSERT_TRUE(WriteFile(kmz, "mine"));
    const CliRun run = RunCli({"export", "--as", "kmz", "-o", kmz, GPSCARD_DEMO_CARD_IMAGE});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    QFile file(kmz);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("mine"));
}

}  // namespace
}  // namespace gpscard::testing
