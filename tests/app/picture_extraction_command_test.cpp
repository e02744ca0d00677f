/*
 * Runs the extraction command through the form, as a click on Button4, and checks what it leaves
 * behind. A test builds a card in memory, offers it as a drive or as an image file, enters an
 * element range, clicks, and then compares the picture files in the working directory with the
 * bytes put on the card. The form's fields, memo, progress bar and status line show how far the
 * command got, and the recorder in errors holds the messages it raised. Tests of names and rates
 * script the tick counter, so the order in which the command takes its readings is part of what
 * they check.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <set>

#include "pictures/picture_cards.h"
#include "support/file_size_limit.h"

namespace gpscard::testing {
namespace {

// Expected when the last entry lies below the first. The bar's maximum is last minus first, so
// 5..3 would give -2, below its minimum of 0.
const QString kRangeError =
    QString::fromUtf8("Eigenschaft TProgressBar außerhalb des gültigen Bereichs.");

// Stored number of the first sector after a TOC of up to eight entries.
constexpr int32_t kDataSector = 3;

class ExtractionTest : public PictureFormTest {};

// ------------------------------------------------------------- file names

struct NameCase {
    // Name bytes as the card stores them, including characters that a file name can't keep.
    QByteArray cardName;
    // UTF-8 text for Edit3; it goes between the time and the tick.
    const char* nameText;
    const char* expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the expected name for
// a case instead of its raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.expected; }

class ExtractionNameTest : public PictureFormTest,
                           public ::testing::WithParamInterface<NameCase> {};

// The name is entry name, hour, minute and second joined by underscores, then the text with the
// tick directly behind it. Time parts get no leading zeros: 8:05:30 on the card becomes 9_5_30.
TEST_P(ExtractionNameTest, NamesTheFileAfterEntryTimeTextAndTick) {
    const NameCase& c = GetParam();
    const QByteArray picture = QuadrantJpeg(32, 16);
    // Stored at 8 h universal time; the entry command makes it 9 h MEZ.
    UseDrive(CardImageBuilder().Add(PictureEntry(c.cardName, picture, 8, 5, 30)));
    TForm1& f = Form();
    f.Edit3.SetText(QString::fromUtf8(c.nameText));
    SetRange("1", "1");
    // Readings past the script come from here, so a name built from a third reading would not end
    // in 815.
    ticks.next = 5000;
    ticks.scripted = {1000, 815};  // entry start, then the name
    UserClick(f.Button4);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    const QString expected = QString::fromUtf8(c.expected);
    // A name from "../x" begins with a dot: list hidden files too.
    EXPECT_EQ(QDir().entryList({"*.jpg"}, QDir::Files | QDir::Hidden), QStringList{expected});
    // The name is cleaned but the content must stay byte for byte what the card holds.
    EXPECT_EQ(ReadFile(expected), picture);
    // Nothing landed beside the temporary directory.
    EXPECT_TRUE(QDir(dir.path() + "/..").entryList({"x_9_5_30_*"}).isEmpty());
}

// An empty text still leaves the underscore before the tick. Slash, backslash and control byte
// each turn into one underscore, so the last name ends in one of its own and a second follows as
// separator, giving "a_b__9".
INSTANTIATE_TEST_SUITE_P(Names, ExtractionNameTest,
                         ::testing::Values(NameCase{"IMG", "Inhalt", "IMG_9_5_30_Inhalt815.jpg"},
                                           NameCase{"IMG", "", "IMG_9_5_30_815.jpg"},
                                           NameCase{"../x", "Inhalt", ".._x_9_5_30_Inhalt815.jpg"},
                                           NameCase{"a\\b\x01", "Inhalt",
                                                    "a_b__9_5_30_Inhalt815.jpg"}));

// Entries of one name and time, written within one tick, would all get one
// file name: within a run each takes the next free number instead. A second
// run replaces the first run's files.
TEST_F(ExtractionTest, PicturesOfOneNameInOneTickAllKeepTheirFiles) {
    CardImageBuilder card;
    QList<QByteArray> pictures;
    for (int i = 1; i <= 14; ++i) {
        // Contents differ by number, so a picture stored under another one's name fails the
        // comparison below.
        pictures << "Bild " + QByteArray::number(i);
        card.Add(PictureEntry("IMG", pictures.back()));
    }
    UseDrive(card);
    TForm1& f = Form();
    // The numbering starts afresh in run 2. If it avoided files already on disk, the directory
    // would hold 28 files instead of 14.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        SetRange("1", "14");
        UserClick(f.Button4);
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
        EXPECT_EQ(FilesMatching("*.jpg").size(), 14);
        for (int i = 1; i <= 14; ++i) {
            // The first picture has the plain name and the second gets "_2"; no file is called
            // "_1".
            const QString name =
                "IMG_9_5_30_Inhalt1000" + (i == 1 ? QString() : "_" + QString::number(i)) + ".jpg";
            EXPECT_EQ(ReadFile(name), pictures[i - 1]) << name.toStdString();
        }
    }
}

// ------------------------------------------------------------- content

struct ContentCase {
    // The end sector is included, so 0..2 means three sectors.
    int32_t start, end;  // relative to the first data sector
    // One more than the number of bytes used in the last sector: 77 stands for 76 bytes, and 1 for
    // none.
    int32_t endSegmentBytes;
    // Full sectors before the last, plus the bytes used in the last, which are capped at 512. For
    // 0..3 with 600 that is 3 * 512 + 512 = 2048, not 3 * 512 + 599.
    qsizetype length;  // of the file
};

void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << "sectors +" << c.start << "..+" << c.end << " EndSegmentBytes " << c.endSegmentBytes;
}

// The bool chooses the source: true reads from an image file, false from a card in a drive.
class ExtractionContentTest : public PictureFormTest,
                              public ::testing::WithParamInterface<std::tuple<ContentCase, bool>> {
};

TEST_P(ExtractionContentTest, CopiesTheSectorsUpToTheLastByte) {
    const auto [c, imageMode] = GetParam();
    QByteArray data = QuadrantJpeg(48, 32);
    // The picture must end inside the four sectors, so that the loop below can fill them to
    // exactly 2048 bytes.
    ASSERT_LT(data.size(), 4 * 512);
    // The filler changes from byte to byte, so a copy that starts a few bytes off does not match.
    for (qsizetype i = data.size(); i < 4 * 512; ++i) data.append(static_cast<char>(i * 7));

    FixtureEntry entry = fixtures::NamedEntry("BILDER", "IMG");
    entry.startSector = kDataSector + c.start;
    entry.endSector = kDataSector + c.end;
    entry.endSegmentBytes = c.endSegmentBytes;
    CardImageBuilder card;
    card.Add(entry).PutBytes(int64_t{kDataSector} * 512, data).MinimumSectors(kDataSector + 6);
    UseCard(card.Build(), imageMode);
    TForm1& f = Form();
    SetRange("1", "1");
    UserClick(f.Button4);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    const QStringList files = FilesMatching("*.jpg");
    // A file is expected even where the length is 0; an empty range creates an empty file rather
    // than none.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(ReadFile(files[0]), data.mid(c.start * 512, c.length));
    EXPECT_EQ(QFileInfo(files[0]).size(), c.length);
    // The drive is opened once for the whole click, not once per sector.
    EXPECT_EQ(device.opens, imageMode ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ExtractionContentTest,
    ::testing::Combine(
        ::testing::Values(ContentCase{0, 2, 77, 2 * 512 + 76},  // (End - Start) * 512 + ESB - 1
                          ContentCase{0, 0, 300, 299},          // one sector
                          ContentCase{0, 1, 1, 512},            // nothing of the last sector
                          ContentCase{0, 0, 1, 0},
                          ContentCase{1, 0, 100, 0},  // first above last: an empty file
                          ContentCase{0, 0, 513, 512},
                          ContentCase{0, 3, 600, 4 * 512}),  // index past the sector: all of it
        ::testing::Bool()));

TEST_F(ExtractionTest, PictureInOneSectorIsWrittenWhole) {
    const QByteArray tiny = TinyJpeg();
    ASSERT_LT(tiny.size(), 512);
    // The filler differs from the zeros of an empty buffer, and bytes copied from behind the
    // picture would break the comparison.
    UseDrive(CardImageBuilder().FillByte(0xEE).Add(PictureEntry("T", tiny)));
    TForm1& f = Form();
    SetRange("1", "1");
    UserClick(f.Button4);
    const QStringList files = FilesMatching("*.jpg");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(ReadFile(files[0]), tiny);
    EXPECT_FALSE(QImage::fromData(ReadFile(files[0])).isNull());
}

// ------------------------------------------------------------- folders and ranges

TEST_F(ExtractionTest, OnlyTheFolderBilderExactlyTakesPictures) {
    const QByteArray picture = TinyJpeg();
    CardImageBuilder card;
    card.Add(PictureEntry("P1", picture));
    // The folder name must match in case and length: other capitals or a trailing blank make it a
    // different folder.
    for (const QByteArray folder : {"Bilder", "BILDER ", "INIT", "bilder"}) {
        FixtureEntry other = fixtures::NamedEntry(folder, "X");
        other.content = picture;
        card.Add(other);
    }
    UseDrive(card);
    TForm1& f = Form();
    // A marker text: it survives only if the run writes no status of its own.
    f.StatusBar1.SetSimpleText("vorher");
    SetRange("2", "5");
    UserClick(f.Button4);
    EXPECT_TRUE(FilesMatching("*.jpg").isEmpty());
    // After a full run the field holds the number after the last entry, here 5 + 1.
    EXPECT_EQ(f.Edit4.Text(), "6");
    // Skipped entries are still reported, with ten memo lines for each of the four.
    EXPECT_EQ(f.Memo1.Count(), 4 * 10);
    EXPECT_EQ(f.StatusBar1.SimpleText(), "vorher");
    // Last minus first, 5 - 2, whatever number of pictures the range holds.
    EXPECT_EQ(f.ProgressBar1.Max(), 3);

    SetRange("1", "5");
    UserClick(f.Button4);
    const QStringList files = FilesMatching("*.jpg");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("P1_"));
    EXPECT_TRUE(f.StatusBar1.SimpleText().startsWith("Transferrate (effektiv): "));
    EXPECT_TRUE(errors.shown.isEmpty());
}

struct RangeCase {
    // Sets CheckBox1, which makes the command take all entries and ignore both numbers; 5..3 would
    // otherwise be an error.
    bool all;
    const char *from, *to;
    QStringList pictures;
    // One past the last entry handled, after the range has been cut to the card's entries: 9..9 on
    // a card of eight becomes 8..8 and leaves 9.
    const char* edit4;
};

TEST_F(ExtractionTest, ReadsTheElementRange) {
    CardImageBuilder card;
    for (int i = 1; i <= 8; ++i) card.Add(PictureEntry("P" + QByteArray::number(i), TinyJpeg()));
    UseDrive(card);
    TForm1& f = Form();
    const RangeCase cases[] = {
        {false, "2", "3", {"P2", "P3"}, "4"},
        {false, "9", "9", {"P8"}, "9"},
        {false, "007", "7", {"P7"}, "8"},
        {false, "-1", "1", {"P1"}, "2"},  // no lower bound: -1 and 0 are no pictures
        {true, "5", "3", {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}, "9"},
    };
    for (const RangeCase& c : cases) {
        // Files of the previous case have to go, since the check below compares the whole list.
        for (const QString& old : FilesMatching("*.jpg")) QFile::remove(old);
        f.CheckBox1.SetChecked(c.all);
        SetRange(c.from, c.to);
        UserClick(f.Button4);
        QStringList expected;
        for (const QString& p : c.pictures) expected << p + "_9_5_30_Inhalt1000.jpg";
        EXPECT_EQ(FilesMatching("*.jpg"), expected) << c.from << ".." << c.to;
        EXPECT_EQ(f.Edit4.Text(), c.edit4) << c.from << ".." << c.to;
    }
    EXPECT_TRUE(errors.shown.isEmpty());
}

struct RangeErrorCase {
    bool all;
    const char *from, *to;
    // The count written to the card, which may differ from the eight entries added. With 0, "all"
    // becomes 1..0 and fails like any reversed range.
    int32_t entryCount;
    QString error;
    // Shows how far the command got. The first number is copied before the second is converted, so
    // a bad "y" leaves "2", while a bad "x" leaves the old "1". The text is copied as typed
    // ("007") unless it had to be cut to the count, as 9 is to 8.
    const char* edit4;
    qsizetype memoLines;  // the Master-TOC report stays only before the clear
};

TEST_F(ExtractionTest, RangeErrorsEndTheCommandBeforeAnyEntry) {
    const RangeErrorCase cases[] = {
        {false, "5", "3", 8, kRangeError, "5", 0},
        {true, "2", "3", 0, kRangeError, "1", 0},
        {false, "9", "2", 8, kRangeError, "8", 0},
        {false, "007", "5", 8, kRangeError, "007", 0},
        {false, "x", "3", 8, QString::fromUtf8("'x' ist kein gültiger Integerwert."), "1", 7},
        {false, "2", "y", 8, QString::fromUtf8("'y' ist kein gültiger Integerwert."), "2", 7},
    };
    for (const RangeErrorCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        CardImageBuilder card;
        for (int i = 1; i <= 8; ++i) card.Add(PictureEntry("P", TinyJpeg()));
        card.EntryCount(c.entryCount);
        WriteFile("card", card.Build());
        // The drive is set up in the first case; later cases reach it through the card file
        // rewritten above.
        if (drives.items.empty()) UseDrive(card);
        TForm1& f = Form();
        errors.shown.clear();
        f.Memo1.Clear();
        // The form lives on through all cases, so the start value is set again for the cases in
        // which the command never writes the field.
        f.Edit4.SetText("1");
        f.CheckBox1.SetChecked(c.all);
        SetRange(c.from, c.to);
        UserClick(f.Button4);
        EXPECT_EQ(errors.shown, QStringList{c.error});
        EXPECT_EQ(f.Edit4.Text(), c.edit4);
        EXPECT_EQ(f.Memo1.Count(), c.memoLines);
        EXPECT_TRUE(FilesMatching("*.jpg").isEmpty());
    }
}

TEST_F(ExtractionTest, ProgressCountsPicturesOnlyAndIsResetAtTheEnd) {
    CardImageBuilder card;
    for (int i = 1; i <= 10; ++i)
        card.Add(i == 2 || i == 5 || i == 9 ? PictureEntry("P", TinyJpeg())
                                            : fixtures::NamedEntry("INIT", "I"));
    UseDrive(card);
    TForm1& f = ProbedForm();
    std::vector<int32_t> seen;
    probe.probe = [&] {
        // Notes a position only when it changed, so repeated calls at one position still give a
        // single step.
        if (seen.empty() || seen.back() != f.ProgressBar1.Position())
            seen.push_back(f.ProgressBar1.Position());
    };
    f.CheckBox1.SetChecked(true);
    UserClick(f.Button4);
    // Three of the ten entries are pictures, so the bar stops at 3 although its maximum is 9.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(f.ProgressBar1.Min(), 0);
    EXPECT_EQ(f.ProgressBar1.Max(), 9);
    EXPECT_EQ(f.ProgressBar1.Position(), 0);
    EXPECT_EQ(f.Edit4.Text(), "11");
}

// ------------------------------------------------------------- rates

// 1100 bytes: three sectors, the last holding 76; 1101 bytes for the rate.
QByteArray ThreeSectorPicture() {
    QByteArray content = QuadrantJpeg(16, 16);
    // Pads a shorter picture to 1100 bytes. The min keeps the count from going negative when the
    // picture is longer, and the cut below then shortens it.
    content.append(1100 - std::min<qsizetype>(content.size(), 1100), 'p');
    return content.left(1100);
}

struct RateCase {
    bool imageMode;
    bool bySector;  // a drive read sector by sector, never in runs or blocks
    // entry start, name, per read start (and end on a card), entry end
    std::deque<uint32_t> readings;
    // Whole kByte/s with the fraction dropped: 10.75 is shown as 10.
    const char* effective;
    const char* card;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << (c.imageMode ? "image" : "card") << (c.bySector ? " by sector" : "") << ", "
        << c.readings.size() << " readings";
}

class ExtractionRateTest : public PictureFormTest, public ::testing::WithParamInterface<RateCase> {
protected:
    RawDeviceReader sectorReader{kSectorSize};
};

TEST_P(ExtractionRateTest, StatusLineShowsEffectiveAndCardRate) {
    const RateCase& c = GetParam();
    const CardImageBuilder card = CardImageBuilder().Add(PictureEntry("IMG", ThreeSectorPicture()));
    // The expected rates rest on this value: 2 * 512 + 77 gives the 1101 bytes counted for the
    // effective rate.
    ASSERT_EQ(card.Entry(1).endSegmentBytes, 77);
    if (c.bySector) {
        AddDrive("card", card.Build());
        form = std::make_unique<TForm1>(
            FormServices{&dialogs, &errors, &ticks, &drives, &sectorReader});
    } else {
        UseCard(card.Build(), c.imageMode);
    }
    TForm1& f = Form();
    SetRange("1", "1");
    // Set just before the click, so that nothing done while preparing the form uses up a reading.
    ticks.scripted = c.readings;
    ticks.next = 999999;  // a reading past the script would show in the rates
    UserClick(f.Button4);
    // A command that takes fewer readings than scripted fails here.
    EXPECT_TRUE(ticks.scripted.empty());
    EXPECT_EQ(f.StatusBar1.SimpleText(), QStringLiteral("Transferrate (effektiv): %1 kByte/s   "
                                                        "Transferrate (Karte): %2 kByte/s")
                                             .arg(c.effective, c.card))
        << f.StatusBar1.SimpleText().toStdString();
}

// The number of readings belongs to each case. Start, name and end take three; an image read adds
// one, a card read that succeeds adds two. Sector by sector that makes 3 + 1 for the failed run +
// 3 * 2 = 10.
INSTANTIATE_TEST_SUITE_P(
    Rates, ExtractionRateTest,
    ::testing::Values(
        // 1101 bytes in 100 ms: 10.75 kByte/s; never a card rate from an image.
        RateCase{true, false, {0, 5, 6, 100}, "10", "0"},
        // The run that can't be read in one go (at 8) counts for nothing; then
        // 512 bytes of the latest sector in 4 ms: 125 kByte/s.
        RateCase{false, true, {0, 5, 8, 10, 12, 20, 22, 30, 34, 100}, "10", "125"},
        // All within one tick: neither rate can be computed and both stay 0.
        RateCase{false, true, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, "0", "0"},
        // The picture's three sectors in one read of 4 ms: 1536 bytes, 375 kByte/s.
        RateCase{false, false, {0, 5, 10, 14, 100}, "10", "375"},
        RateCase{false, false, {7, 7, 7, 7, 7}, "0", "0"}));

// Entry A takes 100 ms and gives 10 kByte/s. Entry B starts and ends at 200, so there is no time
// to divide by and A's rate stays.
TEST_F(ExtractionTest, EntryWithinOneTickKeepsThePreviousEffectiveRate) {
    UseImage(CardImageBuilder()
                 .Add(PictureEntry("A", ThreeSectorPicture()))
                 .Add(PictureEntry("B", ThreeSectorPicture())));
    TForm1& f = Form();
    SetRange("1", "2");
    // Per entry: its start, its name, the read of its sectors, its end.
    ticks.scripted = {0, 0, 0, 100, 200, 200, 200, 200};
    UserClick(f.Button4);
    EXPECT_TRUE(ticks.scripted.empty());
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Transferrate (effektiv): 10 kByte/s   Transferrate (Karte): 0 kByte/s");
    EXPECT_EQ(FilesMatching("*.jpg").size(), 2);
}

// ------------------------------------------------------------- failures

class ExtractionSourceTest : public PictureFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExtractionSourceTest, UnreadableSectorsGiveZerosAndAReportLine) {
    // Stored sectors 3..5 (read numbers 4..6); the card ends 100 bytes into
    // read sector 5, so sectors 5 and 6 can't be read.
    FixtureEntry entry = fixtures::NamedEntry("BILDER", "IMG");
    entry.startSector = kDataSector;
    entry.endSector = kDataSector + 2;
    entry.endSegmentBytes = 101;
    // Pads or cuts to exactly 512 bytes, so the first sector is full and the zeros expected after
    // it start at a sector boundary.
    const QByteArray first = QuadrantJpeg(8, 8).leftJustified(512, 'a', true);
    CardImageBuilder card;
    card.Add(entry)
        .PutBytes(int64_t{kDataSector} * 512, first)
        .PutBytes(int64_t{kDataSector + 1} * 512, QByteArray(100, 'b'));
    UseCard(card.Build(), GetParam());
    TForm1& f = Form();
    SetRange("1", "1");
    UserClick(f.Button4);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    const QStringList files = FilesMatching("*.jpg");
    ASSERT_EQ(files.size(), 1);
    // The 100 bytes 'b' that the card does hold are lost too: a sector that can't be read in full
    // counts as zeros throughout. The last sector adds 101 - 1 zeros.
    EXPECT_EQ(ReadFile(files[0]), first + QByteArray(512 + 100, '\0'));
    ASSERT_EQ(f.Memo1.Count(), 12);
    // Ten lines of entry report come first, then a line for each sector, with read numbers one
    // above the stored ones.
    EXPECT_EQ(f.Memo1.Lines().mid(10), (QByteArrayList{"Sektor 5 konnte nicht gelesen werden.",
                                                       "Sektor 6 konnte nicht gelesen werden."}));
    // Unreadable sectors don't end the command; it moves on past entry 1.
    EXPECT_EQ(f.Edit4.Text(), "2");
    EXPECT_TRUE(f.StatusBar1.SimpleText().startsWith("Transferrate"));
}

INSTANTIATE_TEST_SUITE_P(CardAndImage, ExtractionSourceTest, ::testing::Bool());

TEST_F(ExtractionTest, FilesThatCannotBeWrittenOrCreatedEndTheCommand) {
    const QString name = "IMG_9_5_30_Inhalt1000.jpg";
    UseDrive(CardImageBuilder()
                 .Add(fixtures::NamedEntry("INIT", "I"))
                 .Add(PictureEntry("IMG", ThreeSectorPicture()))
                 .Add(PictureEntry("IMG", ThreeSectorPicture())));
    TForm1& f = Form();
    const struct Case {
        const char* name;
        // Largest size a file may reach. With 100 the file can be created, but writing its 1100
        // bytes fails.
        rlim_t diskBytes;
        bool folder;  // a folder under the picture's name
        QString error;
    } cases[] = {
        {"disk full", 100, false, "Datei " + name + " kann nicht geschrieben werden."},
        {"folder", RLIM_INFINITY, true, "Datei " + name + " kann nicht erstellt werden."},
    };
    // Takes in hidden files and folders as well, so a partial file under any name would show up.
    const auto listing = [] {
        return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder) {
            // The folder occupies the name, so creating the file fails. The numbers that tell
            // apart pictures of one run don't step around it.
            ASSERT_TRUE(QDir().mkdir(name));
        }
        // Taken after the folder is made, which is therefore expected to be there still at the
        // end.
        const QStringList before = listing();
        errors.shown.clear();
        f.StatusBar1.SetSimpleText("vorher");
        SetRange("1", "3");
        {
            // The limit lives only for the click and is gone before the checks run.
            const FileSizeLimit disk(c.diskBytes);
            UserClick(f.Button4);
        }
        EXPECT_EQ(errors.shown, QStringList{c.error});
        // Ended at entry 2, before its progress step and status text.
        EXPECT_EQ(f.Edit4.Text(), "2");
        EXPECT_EQ(f.ProgressBar1.Position(), 0);
        EXPECT_EQ(f.StatusBar1.SimpleText(), "vorher");
        // Nothing is left of the picture that failed.
        EXPECT_EQ(listing(), before);
    }
}

// ------------------------------------------------------------- picture output

TEST_F(ExtractionTest, PictureOutputWritesScrollJpgAndShowsTheLastPicture) {
    const QByteArray pictures[] = {QuadrantJpeg(16, 16), QuadrantJpeg(32, 16),
                                   QuadrantJpeg(40, 24)};
    CardImageBuilder card;
    for (const QByteArray& p : pictures) card.Add(PictureEntry("P", p));
    UseDrive(card);
    TForm1& f = Form();
    UserCheck(f.CheckBox3, true);  // the browser shows entry 2 at once
    // Index 1 is entry 2, as entries count from 1.
    ASSERT_EQ(ReadFile("Scroll.jpg"), pictures[1]);

    SetRange("1", "3");
    UserClick(f.Button4);
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    // With picture output on, each picture overwrites the one file and no file named after an
    // entry appears.
    EXPECT_EQ(FilesMatching("*.jpg"), QStringList{"Scroll.jpg"});
    EXPECT_EQ(ReadFile("Scroll.jpg"), pictures[2]);
    const QImage shown = f.Image1.Picture();
    // The three pictures differ in size, so this alone tells the last from the others; the
    // quadrants then show that it is neither turned nor mirrored.
    EXPECT_EQ(shown.size(), QSize(40, 24));
    for (int q = 0; q < 4; ++q) EXPECT_EQ(QuadrantSeenAt(shown, q), q);
    EXPECT_TRUE(f.StatusBar1.SimpleText().startsWith("Transferrate"));
}

TEST_F(ExtractionTest, PictureThatCannotBeShownIsReportedAndTheRunGoesOn) {
    UseDrive(CardImageBuilder()
                 .Add(PictureEntry("P", QuadrantJpeg(16, 16)))
                 .Add(PictureEntry("P", "kein Bild, nur Text"))
                 .Add(PictureEntry("P", QuadrantJpeg(16, 16))));
    TForm1& f = ProbedForm();
    const QImage before = f.Image1.Picture();
    QStringList statuses;
    // The rate text replaces the load error by the end of the run, so the status has to be
    // collected while the command is working.
    probe.probe = [&] {
        if (statuses.isEmpty() || statuses.back() != f.StatusBar1.SimpleText())
            statuses << f.StatusBar1.SimpleText();
    };
    // Switching the output on is enough to run the browser on entry 2, the one that is no picture.
    UserCheck(f.CheckBox3, true);
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_TRUE(statuses.contains("Fehler beim Laden des Bildes"))
        << statuses.join('|').toStdString();
    EXPECT_TRUE(f.StatusBar1.SimpleText().startsWith("Transferrate"));
    // The failed load leaves the image as it was before the output was switched on.
    EXPECT_EQ(f.Image1.Picture(), before);
    EXPECT_EQ(f.Label11.Caption(), "09:05:30");  // the browser went on to its labels
}

}  // namespace
}  // namespace gpscard::testing
