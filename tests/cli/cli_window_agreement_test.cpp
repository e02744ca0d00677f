// gpscard-cli and the window read the demo card alike: the same picture
// bytes as "Bilder lesen", the same fields as the window's reports, the same
// positions in the GPX, and the same image file as "Image erstellen".
#include <gtest/gtest.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

#include "cli/cli_runner.h"
#include "platform/core/number_text.h"
#include "support/form_fixture.h"
#include "support/report_lines.h"

namespace gpscard::testing {
namespace {

// A file that can't be opened reads as empty, so two unreadable files would compare as equal. The
// tests therefore also demand a minimum size or count.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cuts at the first zero byte, so "ABC\0\0" gives "ABC"; a line without one is kept whole. The
// result owns its bytes and may outlive the view.
QByteArray UpToZero(QByteArrayView line) {
    const qsizetype zero = line.indexOf('\0');
    return (zero < 0 ? line : line.first(zero)).toByteArray();
}

class CliWindowAgreementTest : public FormTest {
protected:
    // The same bytes serve both sides: the window gets `demo` from memory, the command line reads
    // the copy at `demoPath`. A failed assertion here keeps the test body from running.
    void SetUp() override {
        FormTest::SetUp();
        demo = ReadAll(QStringLiteral(GPSCARD_DEMO_CARD_IMAGE));
        ASSERT_GT(demo.size(), 4096);
        demoPath = dir.filePath(QStringLiteral("demo.img"));
        QFile file(demoPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes when SetUp returns, which flushes the copy before a test hands its path
        // to the command line.
        file.write(demo);
    }
    // The sorted contents of every file in `folder` matching `pattern`.
    static QByteArrayList Contents(const QString& folder, const QString& pattern) {
        QByteArrayList contents;
        // Only files directly in `folder` count. Pictures in a subfolder such as "cli" don't mix
        // with those the window wrote beside it.
        for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files))
            contents << ReadAll(QDir(folder).filePath(name));
        // Sorting drops the names and the directory order, so the two sides may name their
        // pictures differently. Duplicates stay in the list, so a picture written twice on one
        // side still shows as a difference.
        std::sort(contents.begin(), contents.end());
        return contents;
    }

    QByteArray demo;
    QString demoPath;
};

TEST_F(CliWindowAgreementTest, ExtractGivesThePictureBytesOfBilderLesen) {
    TForm1& f = UseCard(demo, true);
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button4);
    ASSERT_TRUE(errors.shown.isEmpty()) << errors.shown.join(u' ').toStdString();
    const QByteArrayList window = Contents(dir.path(), QStringLiteral("*.jpg"));
    // Guards against a comparison of two empty or nearly empty lists, which would pass without
    // proving anything.
    ASSERT_GT(window.size(), 10);

    const CliRun run =
        RunCli({QStringLiteral("extract"), QStringLiteral("-C"), QStringLiteral("cli"), demoPath},
               dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Ties the output to the files: one line on standard output for each picture written.
    EXPECT_EQ(run.out.count('\n'), window.size());
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("cli")), QStringLiteral("*.jpg")), window);
}

TEST_F(CliWindowAgreementTest, ListAgreesWithTheTocListingOnEveryField) {
    TForm1& f = UseCard(demo, true);
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button6);
    const QStringList listings = FilesMatching(QStringLiteral("TOC_*.txt"));
    ASSERT_EQ(listings.size(), 1);
    // The listing ends its lines with CR LF, so splitting at LF leaves a CR on each line, which
    // the comparison below chops off.
    const QList<QByteArray> lines = ReadAll(listings.first()).split('\n');

    const CliRun run = RunCli({QStringLiteral("list"), QStringLiteral("--json"), demoPath});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QList<QByteArray> rows = run.out.split('\n');
    // Output that ends with a newline splits into one empty row at the end. This is checked first
    // because removeLast would otherwise drop a real entry.
    ASSERT_TRUE(rows.last().isEmpty());
    rows.removeLast();
    ASSERT_EQ(rows.size(), f.State.CurrentMasterToc.EntryCount);

    // Each block: "TOC-Eintrag: n", ten report lines, two empty lines.
    const auto number = [](const QJsonValue& v) { return IntToStr(v.toInteger()); };
    // The JSON gives the stored float's shortest text; the window shows the
    // same float in its own format.
    const auto real = [](const QJsonValue& v) {
        // Narrowing the parsed double to float brings back the stored value, so both sides format
        // the same number and need no tolerance.
        return FloatToStr(static_cast<float>(v.toDouble()));
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        QJsonParseError error;
        const QJsonObject row = QJsonDocument::fromJson(rows[i], &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        const QJsonArray date = row[QStringLiteral("date_bytes")].toArray();
        // The JSON time may have leading zeros, the report has none: "09:05:03" splits into three
        // parts and comes out as "Zeit: 9:5:3" through toInt.
        const QStringList time = row[QStringLiteral("time")].toString().split(u':');
        ASSERT_EQ(time.size(), 3);
        const QByteArrayList expected{
            "TOC-Eintrag: " + number(row[QStringLiteral("n")]),
            "Ordnername: " + row[QStringLiteral("folder")].toString().toLatin1(),
            "Dateiname: " + row[QStringLiteral("file")].toString().toLatin1(),
            "Datum: " + number(date[0]) + '/' + number(date[1]) + '/' + number(date[2]),
            "Zeit: " + QByteArray::number(time[0].toInt()) + ':' +
                QByteArray::number(time[1].toInt()) + ':' + QByteArray::number(time[2].toInt()),
            "Position Nord " + real(row[QStringLiteral("latitude")]) + "\xb0",
            "Position Ost: " + real(row[QStringLiteral("longitude")]) + "\xb0",
            "Hoehe: " + real(row[QStringLiteral("altitude")]) + " m",
            "Dateianfang " + number(row[QStringLiteral("start_sector")]) + " Sektor",
            "Dateiende " + number(row[QStringLiteral("end_sector")]) + " Sektor",
            "Dateiende Segment " + number(row[QStringLiteral("end_segment_bytes")]) + " Byte",
        };
        for (qsizetype k = 0; k < expected.size(); ++k) {
            const qsizetype at = i * 13 + k;
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at].chopped(1), expected[k]);  // the CR of CR LF
        }
        EXPECT_EQ(row[QStringLiteral("status")].toString(), QStringLiteral("ok"));
    }
}

TEST_F(CliWindowAgreementTest, InfoAgreesWithTheMasterTocReport) {
    TForm1& f = UseCard(demo, true);
    UserClick(f.Button2);
    const QByteArrayList report = f.Memo1.Lines();
    ASSERT_EQ(report.size(), 7);

    const CliRun run = RunCli({QStringLiteral("info"), QStringLiteral("--json"), demoPath});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonObject info = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    // A key the JSON lacks reads as 0 here, so it shows up as a mismatch unless the report also
    // says 0.
    const auto number = [&info](const char* key) {
        return IntToStr(info[QLatin1String(key)].toInteger());
    };
    const QByteArrayList expected{
        "Datentraegerbezeichnung: " + info[QStringLiteral("label")].toString().toLatin1(),
        "Datentraegergroesse: " + number("volume_size") + " Bytes",
        "Belegter Speicher: " + number("used_bytes") + " Bytes",
        "Anzahl der Eintraege: " + number("entry_count") + " Eintraege",
        "Anzahl der Ordner: " + number("folder_count") + " Ordner",
        "Beginn der TOC: " + number("toc_begin") + " Segment",
        "Ende der TOC: " + number("toc_end") + " Segment",
    };
    // Whatever follows a zero byte in a line of the window's report is left out of the comparison;
    // the JSON values hold the text before it.
    for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(UpToZero(report[i]), expected[i]);

    // The folder counts and positions add up to the entries the window reads.
    UserClick(f.Button7);
    const QJsonObject folders = info[QStringLiteral("folders")].toObject();
    int64_t sum = 0;
    // Iterating a QJsonObject gives its values, here the count of each folder; the folder names
    // don't matter for the sum.
    for (const QJsonValue& count : folders) sum += count.toInteger();
    EXPECT_EQ(sum, f.State.CurrentMasterToc.EntryCount);
    EXPECT_EQ(info[QStringLiteral("entries_with_position")].toInteger(),
              f.State.TrackPoints.PointCount);
    // isNull is true for an explicit JSON null but not for an absent key, so this also checks that
    // the field is written.
    EXPECT_TRUE(info[QStringLiteral("first_entry_past_end")].isNull());
}

// The points of `element` ("trkpt", "wpt") as the single-precision values
// the card stores.
std::vector<std::pair<float, float>> GpxPoints(const QByteArray& gpx, const QString& element) {
    std::vector<std::pair<float, float>> points;
    QXmlStreamReader xml(gpx);
    // atEnd also turns true after a parse error. Malformed XML thus ends the loop with the points
    // found so far, and the caller's comparison shows the shortfall.
    while (!xml.atEnd()) {
        // name() is the local name without a prefix, so the GPX version's namespace makes no
        // difference. Points keep their document order, which the comparisons then check as well.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            points.emplace_back(xml.attributes().value("lat").toFloat(),
                                xml.attributes().value("lon").toFloat());
    }
    return points;
}

// The window's track holds the pictures of the demo card; the GPX 1.1 has
// them as waypoints, with their positions unchanged.
TEST_F(CliWindowAgreementTest, GpxHoldsTheWindowsPositions) {
    TForm1& f = UseCard(demo, true);
    UserClick(f.Button7);
    const QStringList gpx = FilesMatching(QStringLiteral("GPS_*.gpx"));
    ASSERT_EQ(gpx.size(), 1);
    const auto window = GpxPoints(ReadAll(gpx.first()), QStringLiteral("trkpt"));
    ASSERT_GT(window.size(), 10u);

    const CliRun toStdout = RunCli({QStringLiteral("gpx"), demoPath});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
    // Exact equality is meant: both files must parse to the same floats, in the same order and
    // number.
    EXPECT_EQ(GpxPoints(toStdout.out, QStringLiteral("wpt")), window);
    const CliRun toFile =
        RunCli({QStringLiteral("gpx"), QStringLiteral("-o"), QStringLiteral("t.gpx"), demoPath},
               dir.path());
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    // With -o the GPX goes to the file alone. The name is relative, so it lands in the working
    // folder given to RunCli.
    EXPECT_TRUE(toFile.out.isEmpty());
    const QByteArray file = ReadAll(dir.filePath(QStringLiteral("t.gpx")));
    EXPECT_EQ(GpxPoints(file, QStringLiteral("wpt")), window);
}

// The card as a drive: "Image erstellen" reads it through the device reader.
TEST_F(CliWindowAgreementTest, ImageGivesTheBytesOfImageErstellen) {
    const QString drive = AddDrive(QStringLiteral("karte"), demo);
    // The answer is queued before the click because the click itself asks for the file name. It
    // has no extension; the file read back below is "fenster.img".
    dialogs.answers.push_back(dir.filePath(QStringLiteral("fenster")));
    UserClick(Form().Button8);
    const QByteArray window = ReadAll(dir.filePath(QStringLiteral("fenster.img")));
    ASSERT_GT(window.size(), 4096);

    const CliRun run =
        RunCli({QStringLiteral("image"), QStringLiteral("-o"), QStringLiteral("cli.img"), drive},
               dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("cli.img"))), window);
}

}  // namespace
}  // namespace gpscard::testing
