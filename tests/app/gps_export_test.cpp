/*
 * Runs the whole GPS export through the form and compares what it leaves behind: the table and GPX
 * files, the memo buffers, the track points and bounds, the plot and the progress bar. A test
 * inserts a card image, may script the tick readings that end up in the file names, creates the
 * form and calls Export. The order of the export's steps shows in the failure tests: the table
 * file is written before the GPX file, and the plot comes after both. A step that fails therefore
 * leaves the results of the earlier ones in place.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "card/card_layout.h"
#include "platform/core/output_file.h"
#include "support/decimal_separator_guard.h"
#include "support/report_lines.h"
#include "support/text_lines.h"
#include "track_form_fixture.h"

namespace gpscard::testing {
namespace {

// The parameter is the decimal separator in force during the run; the golden files are the same
// for '.' and ',', so the output must not depend on it.
class GoldenExportTest : public TrackFormTest, public ::testing::WithParamInterface<char> {};

TEST_P(GoldenExportTest, FilesMatchTheGoldenFilesByteForByte) {
    DecimalSeparatorGuard separator(GetParam());
    const QByteArray golden_gpx = TestData("gps_export_small.gpx");
    const QByteArray golden_txt = TestData("gps_export_small.txt");
    ASSERT_FALSE(golden_gpx.isEmpty());
    ASSERT_FALSE(golden_txt.isEmpty());

    InsertCard(CardWith(SmallTrackEntries()));
    // The table takes the first reading and the GPX file the second, hence 4711 in the .txt name
    // and 4712 in the .gpx name.
    ticks.scripted = {4711, 4712};
    TForm1& f = Form();
    Export();

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(FilesMatching("GPS_*"), (QStringList{"GPS_Inhalt4711.txt", "GPS_Inhalt4712.gpx"}));
    EXPECT_EQ(ReadFile("GPS_Inhalt4712.gpx"), golden_gpx);
    EXPECT_EQ(ReadFile("GPS_Inhalt4711.txt"), golden_txt);
    // The buffers keep what went into the files.
    EXPECT_EQ(JoinLinesCrLf(f.Memo3.Lines()), golden_gpx);
    EXPECT_EQ(JoinLinesCrLf(f.Memo2.Lines()), golden_txt);
}

INSTANTIATE_TEST_SUITE_P(Separators, GoldenExportTest, ::testing::Values('.', ','));

class GpsExportTest : public TrackFormTest {};

TEST_F(GpsExportTest, LeavesTrackBoundsAndControlsAsAfterACompleteRun) {
    InsertCard(CardWith(SmallTrackEntries()));
    TForm1& f = Form();
    f.Edit4.SetText("3");
    f.Memo1.Add("alter Bericht");
    Export();
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();

    const TrackPoints& points = f.State.TrackPoints;
    ASSERT_EQ(points.PointCount, 4);
    // Four of the seven entries become points; entries 2 to 4 are left out, and the points keep
    // the entry numbers of the card.
    const int32_t entries[] = {1, 5, 6, 7};
    // double{48.1f} is the single-precision value widened, about 48.0999985; the literal 48.1
    // would not compare equal. The values without a cast are exact in binary.
    const double north[] = {double{48.1f}, -33.875, 48.5, 47.75};
    const double east[] = {11.25, 18.5, double{11.576124f}, 11.0};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].EntryNumber, entries[i]) << i;
        EXPECT_EQ(points[i].Latitude, north[i]) << i;
        EXPECT_EQ(points[i].Longitude, east[i]) << i;
    }
    const TrackBounds& b = f.State.TrackBounds;
    EXPECT_EQ(b.MaxLongitude, 18.5);
    EXPECT_EQ(b.MinLongitude, 11.0);
    EXPECT_EQ(b.MaxLatitude, 48.5);
    EXPECT_EQ(b.MinLatitude, -33.875);

    EXPECT_TRUE(f.CheckBox1.Checked());
    EXPECT_EQ(f.Edit4.Text(), "8");
    EXPECT_EQ(f.ProgressBar1.Min(), 0);
    // One less than the seven entries. Position is back at 0 after a complete run, while an export
    // that fails on a file leaves it at 6.
    EXPECT_EQ(f.ProgressBar1.Max(), 6);
    EXPECT_EQ(f.ProgressBar1.Position(), 0);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "GPS Datensatz wird erstellt.");
    EXPECT_TRUE(f.State.FastReadLatch);
    // Memo1 was emptied after the Master-TOC: only the entries' reports remain.
    const auto perEntry = TocEntryReport(TocEntry{}).size();
    // A report has the same number of lines for each entry, so an empty TocEntry gives the length,
    // and report n starts at line n * perEntry.
    ASSERT_EQ(f.Memo1.Count(), 7 * perEntry);
    for (qsizetype n = 0; n < 7; ++n)
        EXPECT_TRUE(f.Memo1.Lines()[n * perEntry].startsWith("Ordnername: ")) << n;
}

TEST_F(GpsExportTest, NoPointGivesTheSevenLineGpxAndAnEmptyTable) {
    // None of these becomes a point: the first is an INIT entry despite its usable position, the
    // others have a longitude of zero and below zero. A negative latitude is no obstacle, as
    // -33.875 in the small track shows.
    InsertCard(CardWith({PositionEntry("INIT", 10, 0, 48.5f, 11.5f, 1.0f),
                         PositionEntry("BILDER", 10, 0, 48.5f, 0.0f, 1.0f),
                         PositionEntry("BILDER", 10, 0, 48.5f, -11.5f, 1.0f)}));
    TForm1& f = Form();
    Export();
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(ExportedFile("gpx"), kSevenLineGpx);
    EXPECT_EQ(FilesMatching("GPS_*.txt").size(), 1);
    EXPECT_EQ(ExportedFile("txt"), QByteArray());
    EXPECT_EQ(f.State.TrackPoints.PointCount, 0);
    EXPECT_EQ(f.Edit4.Text(), "4");
}

TEST_F(GpsExportTest, NoEntriesRaisesTheRangeErrorBeforeTouchingTheTrack) {
    InsertCard(CardWith(SmallTrackEntries()));
    ticks.scripted = {100, 101};
    TForm1& f = Form();
    Export();
    ASSERT_TRUE(errors.shown.isEmpty());
    const QByteArrayList gpx = f.Memo3.Lines();
    const QImage plot = f.Image2.Picture();
    const QStringList files = FilesMatching("*");
    const TrackBounds bounds = f.State.TrackBounds;

    InsertCard(CardWith({}));
    // Fresh readings, so a file written by the second export would get a new name and change the
    // file list compared below.
    ticks.scripted = {200, 201};
    Export();

    // Seven entries gave the bar a Max of 6, one below the count; zero entries would give -1,
    // under its Min of 0, which fits the range error.
    EXPECT_EQ(errors.shown,
              QStringList{"Eigenschaft TProgressBar außerhalb des gültigen Bereichs."});
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 0);  // read afresh
    // Memo1 and Memo2 are already empty when the error comes, but Memo3, the track and the plot
    // still hold the first export.
    EXPECT_EQ(f.Memo1.Count(), 0);
    EXPECT_EQ(f.Memo2.Count(), 0);
    EXPECT_EQ(f.Memo3.Lines(), gpx);
    EXPECT_EQ(f.State.TrackPoints.PointCount, 4);
    EXPECT_EQ(f.State.TrackPoints[3].EntryNumber, 7);
    EXPECT_EQ(f.State.TrackBounds.MinLatitude, bounds.MinLatitude);
    EXPECT_EQ(f.State.TrackBounds.MaxLongitude, bounds.MaxLongitude);
    EXPECT_EQ(f.Image2.Picture(), plot);
    EXPECT_EQ(FilesMatching("*"), files);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "GPS Datensatz wird erstellt.");
}

TEST_F(GpsExportTest, NoEntriesOnAFreshFormLeavesTheStartTexts) {
    InsertCard(CardWith({}));
    TForm1& f = Form();
    Export();
    EXPECT_EQ(errors.shown.size(), 1);
    EXPECT_EQ(f.Memo3.Lines(), QByteArrayList{"Memo3"});
    EXPECT_TRUE(FilesMatching("GPS_*").isEmpty());
    EXPECT_FALSE(f.Image2.Visible());
}

struct NameCase {
    const char* edit3;
    uint32_t txtTick, gpxTick;
    const char* txtName;
    const char* gpxName;
};

class ExportFileNameTest : public TrackFormTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ExportFileNameTest, NameIsPrefixEdit3AndItsOwnTickReading) {
    const NameCase& c = GetParam();
    InsertCard(CardWith(SmallTrackEntries()));
    ticks.scripted = {c.txtTick, c.gpxTick};
    TForm1& f = Form();
    f.Edit3.SetText(QString::fromUtf8(c.edit3));
    Export();
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    // Sorted on both sides, because the larger tick can belong to the table: 4294967295 for the
    // .txt, 2147483648 for the .gpx.
    QStringList expected = {QString::fromUtf8(c.gpxName), QString::fromUtf8(c.txtName)};
    QStringList written = FilesMatching("GPS_*");
    expected.sort();
    written.sort();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(ReadFile(QString::fromUtf8(c.txtName)), TestData("gps_export_small.txt"));
    EXPECT_EQ(ReadFile(QString::fromUtf8(c.gpxName)), TestData("gps_export_small.gpx"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExportFileNameTest,
    ::testing::Values(NameCase{"Inhalt", 4711, 4712, "GPS_Inhalt4711.txt", "GPS_Inhalt4712.gpx"},
                      NameCase{"Inhalt", 9, 9, "GPS_Inhalt9.txt", "GPS_Inhalt9.gpx"},
                      // Unsigned, also past 2^31.
                      NameCase{"Inhalt", 4294967295u, 2147483648u, "GPS_Inhalt4294967295.txt",
                               "GPS_Inhalt2147483648.gpx"},
                      NameCase{"", 5, 6, "GPS_5.txt", "GPS_6.gpx"},
                      NameCase{"Äpfel ", 1, 2, "GPS_Äpfel 1.txt", "GPS_Äpfel 2.gpx"}));

TEST_F(GpsExportTest, TableThatCannotBeCreatedEndsTheExportWithoutFiles) {
    InsertCard(CardWith(SmallTrackEntries()));
    ticks.scripted = {4711, 4712};
    TForm1& f = Form();
    f.Edit3.SetText("x/y");  // into the folder GPS_x, which does not exist
    Export();

    EXPECT_EQ(errors.shown, QStringList{"Datei GPS_x/y4711.txt kann nicht erstellt werden."});
    EXPECT_TRUE(FilesMatching("GPS_*").isEmpty());
    EXPECT_FALSE(QDir("GPS_x").exists());
    // The GPX buffer lacks its closing lines; the track holds the new points.
    ASSERT_EQ(f.Memo3.Count(), 4 + 3 * 4);
    // A finished buffer has 7 + 3 * 4 = 19 lines for four points; here it has 16, as the three
    // closing lines are added only after the table file is written.
    EXPECT_EQ(f.Memo3.Lines().last(), "</trkpt>");
    EXPECT_EQ(f.Memo2.Count(), 4);
    EXPECT_EQ(f.State.TrackPoints.PointCount, 4);
    EXPECT_EQ(f.State.TrackBounds.MinLatitude, -33.875);
    // No plot.
    EXPECT_FALSE(f.Image2.Visible());
    EXPECT_TRUE(f.Image2.Picture().isNull());
    EXPECT_EQ(f.ProgressBar1.Position(), 6);
}

TEST_F(GpsExportTest, GpxThatCannotBeCreatedKeepsTheTableAndSkipsThePlot) {
    InsertCard(CardWith(SmallTrackEntries()));
    ticks.scripted = {4711, 4712};
    ASSERT_TRUE(QDir().mkdir("GPS_Inhalt4712.gpx"));  // a folder in the way
    TForm1& f = Form();
    Export();

    EXPECT_EQ(errors.shown, QStringList{"Datei GPS_Inhalt4712.gpx kann nicht erstellt werden."});
    EXPECT_EQ(ReadFile("GPS_Inhalt4711.txt"), TestData("gps_export_small.txt"));
    // Complete, unlike after a failed table: the closing lines are in the buffer before the GPX
    // file is created.
    EXPECT_EQ(JoinLinesCrLf(f.Memo3.Lines()), TestData("gps_export_small.gpx"));
    EXPECT_FALSE(f.Image2.Visible());
    EXPECT_EQ(f.ProgressBar1.Position(), 6);
}

TEST_F(GpsExportTest, KeepsEveryPointBeyondTenThousandAndOne) {
    constexpr int kEntries = 10'003;
    std::vector<fixtures::FixtureEntry> entries;
    // Each longitude lies between 11 and 11.78, above zero, so each entry becomes a point.
    for (int n = 1; n <= kEntries; ++n)
        entries.push_back(PositionEntry("BILDER", 10, n % 60, 48.0f + float(n % 100) / 128.0f,
                                        11.0f + float(n % 200) / 256.0f, 500.0f));
    InsertCard(CardWith(entries));
    TForm1& f = Form();
    Export();
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();

    const TrackPoints& points = f.State.TrackPoints;
    ASSERT_EQ(points.PointCount, kEntries);
    EXPECT_EQ(points[kEntries - 1].EntryNumber, kEntries);
    EXPECT_EQ(points[kEntries - 1].Latitude, double{48.0f + float(kEntries % 100) / 128.0f});
    EXPECT_EQ(f.Memo2.Count(), kEntries);
    // Four opening and three closing lines around three lines a point: 7 + 3 * 10'003 = 30'016.
    EXPECT_EQ(f.Memo3.Count(), 7 + 3 * kEntries);
    EXPECT_EQ(ExportedFile("gpx"), JoinLinesCrLf(f.Memo3.Lines()));
    EXPECT_EQ(f.Edit4.Text(), QString::number(kEntries + 1));
}

}  // namespace
}  // namespace gpscard::testing
