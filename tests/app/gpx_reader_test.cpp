// The exported GPX file read back by a real GPX reader, gpsbabel.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <iterator>
#include <vector>

#include "track_form_fixture.h"

namespace gpscard::testing {
namespace {

// One track point as gpsbabel reads it. The altitude is NaN when the output has no Altitude
// column.
struct ReadPoint {
    double latitude, longitude, altitude;
};

// Converts the file to unicsv on stdout. "-t" makes gpsbabel take the
// track's points; without it unicsv writes only waypoints, of which the file
// has none.
bool ReadWithGpsbabel(const QString& gpsbabel, const QString& path, std::vector<ReadPoint>& out,
                      QString& diagnostics) {
    QProcess process;
    process.start(gpsbabel, {"-t", "-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"});
    if (!process.waitForFinished(60'000)) {
        diagnostics = "gpsbabel did not finish";
        return false;
    }
    diagnostics = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return false;

    // Trimming drops the final line break, which would otherwise leave an empty last line that
    // fails the field count below.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    if (lines.isEmpty()) return false;
    // Columns are found by name, as their position is not assumed; a track without points must
    // still give a header with Latitude and Longitude.
    const QList<QByteArray> header = lines.first().trimmed().split(',');
    const qsizetype lat = header.indexOf("Latitude");
    const qsizetype lon = header.indexOf("Longitude");
    const qsizetype alt = header.indexOf("Altitude");
    if (lat < 0 || lon < 0) return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(',');
        // Each row must split into as many fields as the header, or the column indexes could point
        // to the wrong field or past the end. Points read before a bad row stay in `out`, so it
        // counts only when the result is true.
        if (fields.size() != header.size()) return false;
        out.push_back({fields[lat].toDouble(), fields[lon].toDouble(),
                       alt < 0 ? std::nan("") : fields[alt].toDouble()});
    }
    return true;
}

class GpxReaderTest : public TrackFormTest {
protected:
    void SetUp() override {
        TrackFormTest::SetUp();
        gpsbabel = QStandardPaths::findExecutable("gpsbabel");
        // A skip in SetUp also keeps the test body from running, so the tests can rely on a path
        // in `gpsbabel`.
        if (gpsbabel.isEmpty()) GTEST_SKIP() << "gpsbabel is not installed (./test.sh installs it)";
    }
    QString gpsbabel;
};

TEST_F(GpxReaderTest, FindsTheExportedPointsInOrder) {
    InsertCard(CardWith(SmallTrackEntries()));
    Form();
    Export();
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    const QStringList gpx = FilesMatching("GPS_*.gpx");
    ASSERT_EQ(gpx.size(), 1);

    std::vector<ReadPoint> points;
    QString diagnostics;
    ASSERT_TRUE(ReadWithGpsbabel(gpsbabel, gpx.first(), points, diagnostics))
        << diagnostics.toStdString();
    // The card's single-precision values; gpsbabel prints six decimal
    // places (48.0999984741211 reads 48.099998) and whole metres here.
    const ReadPoint expected[] = {{double{48.1f}, 11.25, 512},
                                  {-33.875, 18.5, -3},
                                  {48.5, double{11.576124f}, 0},
                                  {47.75, 11.0, 100}};
    ASSERT_EQ(points.size(), std::size(expected));
    for (size_t i = 0; i < points.size(); ++i) {
        // Half a unit of the sixth decimal place. 48.1f widens to about 48.09999847 and reads back
        // as 48.099998, some 4.7e-7 away; a plain 48.1 would be 2e-6 off and fail.
        EXPECT_NEAR(points[i].latitude, expected[i].latitude, 5e-7) << i;
        EXPECT_NEAR(points[i].longitude, expected[i].longitude, 5e-7) << i;
        // Whole metres must match exactly in effect, and a NaN from a missing column fails the
        // comparison.
        EXPECT_NEAR(points[i].altitude, expected[i].altitude, 1e-9) << i;
    }
}

TEST_F(GpxReaderTest, ReadsTheTrackWithoutPoints) {
    InsertCard(CardWith({PositionEntry("INIT", 10, 0, 48.5f, 11.5f, 1.0f)}));
    Form();
    Export();
    const QStringList gpx = FilesMatching("GPS_*.gpx");
    ASSERT_EQ(gpx.size(), 1);
    // Confirms first that the exported file has no points, so an empty result below is the right
    // reading of it.
    ASSERT_EQ(ReadFile(gpx.first()), kSevenLineGpx);

    std::vector<ReadPoint> points;
    QString diagnostics;
    ASSERT_TRUE(ReadWithGpsbabel(gpsbabel, gpx.first(), points, diagnostics))
        << diagnostics.toStdString();
    EXPECT_TRUE(points.empty());
}

}  // namespace
}  // namespace gpscard::testing
