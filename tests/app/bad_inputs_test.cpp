// Whatever a user points the program at: files that are no card, damaged
// tables, impossible numbers and names. Each case says what the user gets
// (error box, status line, report, files) and checks that nothing else
// happened: no other file, nothing outside the current directory, the card
// unchanged.

#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <functional>
#include <limits>

#include "app/bad_input_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Single precision, as Entry takes its position and altitude as floats.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const QByteArray kDegree("\xB0");

// The defaults form an ordinary position, so a case spells out only the values it is about. The
// time is the same for each entry made here, which is why the expected table rows begin with 1005
// and the picture names contain 10_5_30.
FixtureEntry Entry(const QByteArray& folder, const QByteArray& file, float north = 48,
                   float east = 11, float altitude = 500) {
    // 09:05:30 is 10:05:30 in Central European time.
    return fixtures::NamedEntry(folder, file).Time(9, 5, 30).Position(north, east, altitude);
}

// Read sectors 4 to 6 each filled with their own letter.
QByteArray PatternCard(const FixtureEntry& entry) {
    // A stored sector number s is read as sector s + 1, at byte offset s * 512. Stored 3 is
    // therefore the block of 'd' at offset 1536 and stored 4 the block of 'e'. The pattern ends at
    // 3072 bytes, six sectors, so a stored start of 10 (read sector 11) lies past the end.
    return CardImageBuilder()
        .Add(entry)
        .MinimumSectors(6)
        .PutBytes(3 * 512, QByteArray(512, 'd') + QByteArray(512, 'e') + QByteArray(512, 'f'))
        .Build();
}

// The listing of an entry whose bytes are all zero, as a read past the end leaves it. The lines
// are compared byte for byte, so the two empty lines at the end count, as does the North label,
// which has no colon while the East label has one.
QByteArrayList ZeroEntryBlock(int n) {
    return {"TOC-Eintrag: " + QByteArray::number(n),
            "Ordnername: ",
            "Dateiname: ",
            "Datum: 0/0/0",
            "Zeit: 0:0:0",
            "Position Nord 0" + kDegree,
            "Position Ost: 0" + kDegree,
            "Hoehe: 0 m",
            "Dateianfang 0 Sektor",
            "Dateiende 0 Sektor",
            "Dateiende Segment 0 Byte",
            "",
            ""};
}

// Header and footer with nothing between them: the GPX file is written even when the export finds
// no point.
const QByteArrayList kEmptyGpx = {
    "<gpx>", "<trk>", "<name>Morvanto</name>", "<trkseg>", "</trkseg>", "</trk>", "</gpx>"};
const QString kRangeError = "Eigenschaft TProgressBar außerhalb des gültigen Bereichs.";
const QString kListed = "TOC Einträge wurden gespeichert.";
// The stored name, the local time without leading zeros, the text of Edit3 ("Inhalt" unless a case
// changes it) and 1000. The cases that set Edit3 show its place in the name.
const QString kPicture = "IMG_10_5_30_Inhalt1000.jpg";

// The test picks the button by this value, and its last branch takes whatever is neither Listing
// nor Pictures, so a further command needs a branch of its own there.
enum class Command { Listing, Pictures, Gps };

// One row of the table: the card, the command run on it and the whole expected outcome. Cases()
// fills the rows by position, so the order of the members matters.
struct BadInput {
    const char* name;
    QByteArray card;
    Command command;
    // May be empty; the test then clicks with the form as it was loaded.
    std::function<void(TForm1&)> prepare;  // fields and boxes before the click
    // An empty list means that no box may appear.
    QStringList errors;                    // the error boxes, in order
    // Empty for a picture command means that the text is not compared: without errors only its
    // beginning is checked, with errors nothing is.
    QString status;                        // the status line afterwards
    // An empty list means that no file may appear. A file with empty bytes must exist and hold
    // nothing, and one with std::nullopt must merely exist.
    std::vector<ExpectedFile> files;       // everything the command writes
    // Called without a test for empty, so a row with nothing more to check passes noReport.
    std::function<void(const TForm1&)> check;
};

std::vector<BadInput> Cases() {
    const auto all = [](TForm1& f) { f.CheckBox1.SetChecked(true); };
    const auto first = [](TForm1& f) {
        f.Edit6.SetText("1");
        f.Edit7.SetText("1");
    };
    const auto noReport = [](const TForm1&) {};
    const auto reportEndsWith = [](QByteArrayList lines) {
        // Captured by value: the returned lambda is stored in a row and runs long after this call
        // has ended.
        return [lines](const TForm1& f) {
            // Keeps the start index below from going negative. A failure leaves just this lambda,
            // so the test still goes on to compare the files.
            ASSERT_GE(f.Memo1.Count(), lines.size());
            EXPECT_EQ(f.Memo1.Lines().mid(f.Memo1.Count() - lines.size()), lines);
        };
    };
    const QByteArray threeEntries = CardImageBuilder()
                                        .Add(Entry("TEXT", "A"))
                                        .Add(Entry("TEXT", "B"))
                                        .Add(Entry("TEXT", "C"))
                                        .Build();
    // The expected picture bytes, cut from the pattern; the entry passed here has no influence on
    // them. Of the end sector a picture gets one byte fewer than the stored end segment count,
    // within 0 to 512: 11 gives sectorFour.left(10), -7 gives nothing of sector five, and 600
    // gives all of it.
    const QByteArray sectorFour = PatternCard(Entry("X", "X")).mid(3 * 512, 512);
    const QByteArray sectorFive = PatternCard(Entry("X", "X")).mid(4 * 512, 512);

    return {
        // A file that holds nothing reads as a card of zeros: no entries.
        {"EmptyFile",
         QByteArray(),
         Command::Listing,
         all,
         {},
         kListed,
         {{"TOC_1000.txt", ""}},
         [](const TForm1& f) {
             // The missing bytes read as zeros, so the label is sixteen zero bytes and the count
             // 0. The listing then has no entry to show, yet its file is still created, empty.
             EXPECT_EQ(f.State.CurrentMasterToc.VolumeLabel, QByteArray(16, '\0'));
             EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 0);
             EXPECT_EQ(f.Memo1.Count(), 0);
         }},
        {"OneByte",
         QByteArray(1, 'x'),
         Command::Listing,
         all,
         {},
         kListed,
         {{"TOC_1000.txt", ""}},
         noReport},
        // 188 bytes of sector 2 hold the Master-TOC; the entries lie past the end.
        {"NoWholeSectorTwo",
         threeEntries.left(700),
         Command::Listing,
         all,
         {},
         "Einträge ab 1 liegen hinter dem Ende des Quellmediums - Lesen beendet.",
         {{"TOC_1000.txt", CrLf(ZeroEntryBlock(1))}},
         [](const TForm1& f) { EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 3); }},
        {"NegativeEntryCountGps",
         CardImageBuilder().EntryCount(-5).Add(Entry("A", "A")).Build(),
         Command::Gps,
         {},
         {kRangeError},
         "GPS Datensatz wird erstellt.",
         {},
         [](const TForm1& f) {
             // The range error comes before any track line is produced. Memo3 still has the text
             // it started with, so the command had not reached it either.
             EXPECT_EQ(f.Memo1.Count(), 0);
             EXPECT_EQ(f.Memo2.Count(), 0);
             EXPECT_EQ(f.Memo3.Lines(), QByteArrayList{"Memo3"});
         }},
        {"NegativeEntryCountPictures",
         CardImageBuilder().EntryCount(-5).Add(Entry("BILDER", "A")).Build(),
         Command::Pictures,
         all,
         {kRangeError},
         "",
         {},
         noReport},
        // 32-bit arithmetic wraps the progress span, and 1 to INT32_MIN is empty.
        {"SmallestEntryCountGps",
         CardImageBuilder().EntryCount(INT32_MIN).Add(Entry("A", "A")).Build(),
         Command::Gps,
         {},
         {},
         "Grafik kann nicht erstellt werden",
         {{"GPS_Inhalt1000.txt", ""}, {"GPS_Inhalt1000.gpx", CrLf(kEmptyGpx)}},
         noReport},
        {"PicturePastTheEnd",
         PatternCard(Entry("BILDER", "IMG").Sectors(10, 12, 100)),
         Command::Pictures,
         first,
         {},
         "",
         {{kPicture, QByteArray(512, '\0')}},
         reportEndsWith({"Sektor 11 konnte nicht gelesen werden.",
                         "Sektoren 12 bis 13 liegen au\xDF"
                         "erhalb des Quellmediums und wurden nicht kopiert."})},
        {"StartSectorAboveEndSector",
         PatternCard(Entry("BILDER", "IMG").Sectors(5, 3, 100)),
         Command::Pictures,
         first,
         {},
         "",
         {{kPicture, ""}},
         [](const TForm1& f) { EXPECT_EQ(f.Memo1.Count(), 10); }},
        {"NegativeSectorNumbers",
         PatternCard(Entry("BILDER", "IMG").Sectors(-3, -1, 100)),
         Command::Pictures,
         first,
         {},
         "",
         {{kPicture, QByteArray(512, '\0')}},
         reportEndsWith({"Sektor -2 konnte nicht gelesen werden.",
                         "Sektoren -1 bis 0 liegen au\xDF"
                         "erhalb des Quellmediums und wurden nicht kopiert."})},
        {"NegativeEndSegmentBytes",
         PatternCard(Entry("BILDER", "IMG").Sectors(3, 4, -7)),
         Command::Pictures,
         first,
         {},
         "",
         {{kPicture, sectorFour}},
         noReport},
        {"EndSegmentBytesAbove513",
         PatternCard(Entry("BILDER", "IMG").Sectors(3, 4, 600)),
         Command::Pictures,
         first,
         {},
         "",
         {{kPicture, sectorFour + sectorFive}},
         noReport},
        // "/" and control characters become "_"; bytes 128-255 are CP1252
        // letters; the report shows the name as stored.
        {"NameWithPathAndOddBytes",
         PatternCard(Entry("BILDER", "../a/\x01\x7F\xE4\xFF\x81").Sectors(3, 3, 11)),
         Command::Pictures,
         first,
         {},
         "",
         {{QString::fromUtf8(".._a___äÿ__10_5_30_Inhalt1000.jpg"), sectorFour.left(10)}},
         [](const TForm1& f) {
             // The picture report has the file name at index 1, whereas the listing has the folder
             // name there and the file name at index 2. In the output name 0x81 also turns into
             // "_", as CP1252 assigns it no letter.
             EXPECT_EQ(f.Memo1.Lines()[1], "Dateiname: ../a/\x01\x7F\xE4\xFF\x81");
         }},
        {"NameThatIsDotDot",
         PatternCard(Entry("BILDER", "..").Sectors(3, 3, 11)),
         Command::Pictures,
         first,
         {},
         "",
         {{QString::fromUtf8(".._10_5_30_Inhalt1000.jpg"), sectorFour.left(10)}},
         noReport},
        {"ListingKeepsTheStoredBytes",
         CardImageBuilder().Add(Entry("BILD/ER", "\x01../\xE4\x80")).Build(),
         Command::Listing,
         first,
         {},
         kListed,
         {{"TOC_1000.txt", std::nullopt}},
         [](const TForm1& f) {
             // The listing builds no file name from the entry, so "/" and the control byte come
             // through unreplaced.
             EXPECT_EQ(f.Memo1.Lines()[1], "Ordnername: BILD/ER");
             EXPECT_EQ(f.Memo1.Lines()[2], "Dateiname: \x01../\xE4\x80");
         }},
        // NaN and infinity in the track: texts as the number texts give them,
        // the bounds and the plot as the comparisons leave them.
        {"NaNAndInfinitePositions",
         CardImageBuilder()
             .Add(Entry("TEXT", "A", 48, 11, 500))
             .Add(Entry("TEXT", "B", kNaN, 12, 501))
             .Add(Entry("TEXT", "C", 49, kInf, 502))
             .Add(Entry("TEXT", "D", -kInf, 13, -3))
             .Add(Entry("TEXT", "E", 50, kNaN, 9))
             .Build(),
         Command::Gps,
         {},
         {},
         "GPS Datensatz wird erstellt.",
         {{"GPS_Inhalt1000.txt", CrLf({"1005   48   11   500", "1005   NAN   12   501",
                                       "1005   49   INF   502", "1005   -INF   13   -3"})},
          {"GPS_Inhalt1000.gpx",
           CrLf({"<gpx>", "<trk>", "<name>Morvanto</name>", "<trkseg>",
                 "<trkpt lat=\"48\" lon=\"11\">", "<ele>500</ele>", "</trkpt>",
                 "<trkpt lat=\"NAN\" lon=\"12\">", "<ele>501</ele>", "</trkpt>",
                 "<trkpt lat=\"49\" lon=\"INF\">", "<ele>502</ele>", "</trkpt>",
                 "<trkpt lat=\"-INF\" lon=\"13\">", "<ele>-3</ele>", "</trkpt>", "</trkseg>",
                 "</trk>", "</gpx>"})}},
         [](const TForm1& f) {
             EXPECT_EQ(f.State.TrackPoints.PointCount, 4);  // East NaN is not above 0
             // Both spans are infinite, so positive: scale 0, no message, and
             // every point on the start edges.
             EXPECT_EQ(f.Label15.Caption(), "11");
             // Longitudes 11, 12, INF and 13 give the bounds 11 and INF; latitudes 48, NAN, 49 and
             // -INF give 49 and -INF. The 50 of entry E does not count, as that entry gives no
             // point.
             EXPECT_EQ(f.Label16.Caption(), "INF");
             EXPECT_EQ(f.Label17.Caption(), "49");
             EXPECT_EQ(f.Label18.Caption(), "-INF");
             for (int32_t i = 0; i < f.State.TrackPoints.PointCount; ++i) {
                 // A pixel count divided by an infinite span is 0. An infinite offset times 0 is
                 // NaN, which PlotOffset turns into 0 before any conversion to int, so the
                 // infinite points land where the finite ones do.
                 EXPECT_EQ(f.State.TrackPoints[i].PlotX, 0);
                 EXPECT_EQ(f.State.TrackPoints[i].PlotY, 0);
             }
             EXPECT_FALSE(f.Image2.Picture().isNull());
         }},
        // An altitude that can't be cut to a whole number ends the export
        // where the platform raises the error: no file is written.
        {"NaNAltitude",
         CardImageBuilder()
             .Add(Entry("TEXT", "A", 48, 11, 500))
             .Add(Entry("TEXT", "B", 48, 11, kNaN))
             .Build(),
         Command::Gps,
         {},
         {"Ungültige Gleitkommaoperation."},
         "GPS Datensatz wird erstellt.",
         {},
         [](const TForm1& f) { EXPECT_EQ(f.Memo2.Count(), 1); }},
        {"InfiniteAltitude",
         CardImageBuilder().Add(Entry("TEXT", "A", 48, 11, -kInf)).Build(),
         Command::Gps,
         {},
         {"Ungültige Gleitkommaoperation."},
         "GPS Datensatz wird erstellt.",
         {},
         noReport},
        // Edit3 goes into every output name; a name that can't be made is refused.
        {"Edit3WithMissingFolderGps",
         threeEntries,
         Command::Gps,
         [](TForm1& f) { f.Edit3.SetText("kein/ordner/"); },
         {"Datei GPS_kein/ordner/1000.txt kann nicht erstellt werden."},
         "GPS Datensatz wird erstellt.",
         {},
         noReport},
        {"Edit3TooLongGps",
         threeEntries,
         Command::Gps,
         [](TForm1& f) { f.Edit3.SetText(QString(300, 'n')); },
         {"Datei GPS_" + QString(300, 'n') + "1000.txt kann nicht erstellt werden."},
         "GPS Datensatz wird erstellt.",
         {},
         noReport},
        {"Edit3WithMissingFolderPicture",
         PatternCard(Entry("BILDER", "IMG").Sectors(3, 3, 11)),
         Command::Pictures,
         [first](TForm1& f) {
             // A row holds a single prepare function, so this one selects the entry itself before
             // it changes Edit3. The copy of first keeps it valid after Cases() returns.
             first(f);
             // The text follows an underscore, so the path begins with a folder named
             // "IMG_10_5_30_..", which does not exist, and not with a step to the parent folder.
             f.Edit3.SetText("../../fort/");
         },
         {"Datei IMG_10_5_30_../../fort/1000.jpg kann nicht erstellt werden."},
         "",
         {},
         noReport},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadInput. A failure then shows the case name instead of the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

class BadInputTableTest : public BadInputTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTableTest, GivesItsOutcomeAndNothingElse) {
    const BadInput& c = GetParam();
    TForm1& f = LoadCard(c.card);
    // Calling an empty std::function throws, hence the test. The fields must be set before the
    // click, as the command takes its range and names from them.
    if (c.prepare) c.prepare(f);
    TButton& button = c.command == Command::Listing    ? f.Button6
                      : c.command == Command::Pictures ? f.Button4
                                                       : f.Button7;
    UserClick(button);

    // Compares number, order and text, so an additional box fails the case too.
    EXPECT_EQ(errors.shown, c.errors);
    if (c.command != Command::Pictures || !c.status.isEmpty()) {
        EXPECT_EQ(f.StatusBar1.SimpleText(), c.status);
    } else if (c.errors.isEmpty()) {
        // The measured rate differs from run to run, so only the fixed beginning can be compared.
        EXPECT_TRUE(f.StatusBar1.SimpleText().startsWith("Transferrate (effektiv): "));
    }
    c.check(f);
    // Comes last, when the command and the checks on the form are done, so that it sees every file
    // left behind and also compares the card with the bytes it was loaded from.
    ExpectOnlyWritten(c.files);
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadInputTableTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace gpscard::testing
