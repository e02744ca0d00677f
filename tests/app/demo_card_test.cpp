/*
 * Builds the demo card and reads it back through the card decoders, from the Master-TOC over the
 * entries to the JPEG data in their sector ranges. The card is built once for the suite and
 * shared, and the helpers decode the entries from its bytes anew at each call. Positions,
 * altitudes and times are held to ranges, so the walk may change within them, while entry kinds
 * and JPEG flavours must match the lists in the demo namespace.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "card/card_layout.h"
#include "fixtures/card_image_builder.h"
#include "samples/demo_card.h"

namespace gpscard::testing {
namespace {

// The first start-of-frame segment of a JPEG file, found by walking its
// marker segments from SOI.
struct JpegFrame {
    bool found = false;
    int marker = 0;  // 0xFFC0 baseline, 0xFFC2 progressive, ...
    int width = 0, height = 0, components = 0;
};

// A segment is FF, the marker and a two-byte length that counts itself but not the marker. The
// walk gives up with found still false at a byte other than FF, at the end of the data or at a
// frame header cut short.
JpegFrame FindFrame(const QByteArray& jpeg) {
    JpegFrame frame;
    // Through uint8_t, because a signed char would turn FF into -1 and no marker would match.
    auto at = [&jpeg](qsizetype i) { return static_cast<int>(static_cast<uint8_t>(jpeg.at(i))); };
    if (jpeg.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return frame;
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && at(pos) == 0xFF) {
        const int marker = at(pos + 1);
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        const int length = at(pos + 2) << 8 | at(pos + 3);
        // C4, C8 and CC lie inside the range but mark Huffman tables, a reserved extension and
        // arithmetic conditioning, not frames.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // The length counts from pos + 2, so 8 bytes just reach pos + 9, the last one read
            // below.
            if (length < 8 || pos + 2 + length > jpeg.size()) return frame;
            frame.found = true;
            frame.marker = 0xFF00 | marker;
            // Skips the sample precision at pos + 4. Height comes before width, high byte first:
            // 01 E0 is 256 + 224 = 480.
            frame.height = at(pos + 5) << 8 | at(pos + 6);
            frame.width = at(pos + 7) << 8 | at(pos + 8);
            frame.components = at(pos + 9);
            return frame;
        }
        pos += 2 + length;
    }
    return frame;
}

// Treats the ground as flat, which is close enough over a few kilometres. A degree east shrinks
// with the cosine of the latitude: at 48 degrees to about 74.4 km.
double DistanceMetres(const TocEntry& a, const TocEntry& b) {
    constexpr double kMetresPerDegree = 111195.0;
    const double north = (b.North - a.North) * kMetresPerDegree;
    const double east = (b.East - a.East) * kMetresPerDegree *
                        std::cos((a.North + b.North) / 2 * std::numbers::pi / 180);
    return std::hypot(north, east);
}

// Leaves out the date, so differences hold only between entries of the same day.
int SecondsOfDay(const TocEntry& e) { return e.Hour * 3600 + e.Minute * 60 + e.Second; }

bool Contains(const auto& numbers, int n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// The demo card as the program's own decoders read it back.
class DemoCardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { card_ = new QByteArray(demo::BuildDemoCard()); }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }

    // Counts sectors from 1, so sector 2 begins at byte 512. The pointer is valid until the suite
    // is torn down.
    static const uint8_t* Sector(int n) {
        return reinterpret_cast<const uint8_t*>(card_->constData()) + (int64_t{n} - 1) * 512;
    }
    static MasterToc Toc() { return DecodeMasterToc(Sector(kMasterTocSector)); }
    // In table order: index i holds entry i + 1.
    static std::vector<TocEntry> Entries() {
        std::vector<TocEntry> entries;
        for (int n = 1; n <= Toc().EntryCount; ++n) {
            const EntryLocation location = LocateEntry(n);
            EXPECT_LE(int64_t{location.sector} * 512, card_->size());
            entries.push_back(DecodeTocEntry(Sector(location.sector), location.slot));
        }
        return entries;
    }
    // Drops the entry numbers, so tests that compare with the demo lists go through Entries()
    // instead.
    static std::vector<TocEntry> Pictures() {
        std::vector<TocEntry> pictures;
        for (const TocEntry& e : Entries())
            if (e.FolderName == "BILDER") pictures.push_back(e);
        return pictures;
    }
    static QByteArray Content(const TocEntry& e) {
        return fixtures::ExtractedBytes(*card_, e.StartSector, e.EndSector, e.EndSegmentBytes);
    }

    static QByteArray* card_;
};

QByteArray* DemoCardTest::card_ = nullptr;

TEST_F(DemoCardTest, MasterTocMatchesTheCard) {
    const MasterToc toc = Toc();
    EXPECT_EQ(toc.VolumeLabel, QByteArray("GPSLOGGER") + QByteArray(7, '\0'));
    EXPECT_EQ(toc.EntryCount, demo::kEntryCount);
    EXPECT_GE(toc.EntryCount, 50);
    EXPECT_LE(toc.EntryCount, 70);
    EXPECT_EQ(toc.VolumeSize, card_->size());
    EXPECT_EQ(toc.VolumeSize % demo::kVolumeGranule, 0);
    EXPECT_EQ(toc.FolderCount, 2);
    EXPECT_EQ(toc.TocBegin, kFirstTocSector);
    // One is taken off before dividing because TocEnd is the sector of the last entry: a count
    // that just fills a sector must not reach into the next.
    EXPECT_EQ(toc.TocEnd, kFirstTocSector + (toc.EntryCount - 1) / kEntriesPerSector);

    const TocEntry last = Entries().back();
    EXPECT_EQ(last.FolderName, "BILDER");
    // EndSector is stored one too low, so it equals the number of whole sectors before the last.
    // With 100 and 101 that gives 51200 + 100 = 51300 bytes.
    EXPECT_EQ(toc.UsedBytes, int64_t{last.EndSector} * 512 + last.EndSegmentBytes - 1);
    EXPECT_LT(toc.UsedBytes, toc.VolumeSize);
}

TEST_F(DemoCardTest, EntriesAreLoggerStartsAndNumberedPictures) {
    const std::vector<TocEntry> entries = Entries();
    ASSERT_EQ(entries.size(), size_t{demo::kEntryCount});
    EXPECT_EQ(entries.front().FolderName, "INIT");
    int starts = 0, pictures = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TocEntry& e = entries[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(e.DateBytes, (std::array<int, 3>{21, 6, 26}));
        EXPECT_EQ(e.FolderName == "INIT", Contains(demo::kInitEntries, static_cast<int>(i + 1)));
        if (e.FolderName == "INIT") {
            ++starts;
        } else {
            EXPECT_EQ(e.FolderName, "BILDER");
            // Logger starts take no picture number, so the numbers run on without a gap across
            // them.
            EXPECT_EQ(e.FileName, "IMG" + QByteArray::number(++pictures).rightJustified(4, '0'));
        }
    }
    EXPECT_GE(starts, 2);
    EXPECT_LE(starts, 5);
    EXPECT_EQ(starts + pictures, demo::kEntryCount);
}

TEST_F(DemoCardTest, PicturesLieInAscendingSectorsInsideTheUsedPart) {
    const MasterToc toc = Toc();
    int32_t nextFree = toc.TocEnd;  // stored numbering: the sector after the TOC
    for (const TocEntry& e : Pictures()) {
        SCOPED_TRACE(e.FileName.toStdString());
        EXPECT_GE(e.StartSector, nextFree);
        EXPECT_LE(e.StartSector, e.EndSector);
        // Stored one above the real count: 2 to 513 stands for 1 to 512 bytes.
        EXPECT_GE(e.EndSegmentBytes, 2);
        EXPECT_LE(e.EndSegmentBytes, 513);
        EXPECT_LE(int64_t{e.EndSector} * 512 + e.EndSegmentBytes - 1, toc.UsedBytes);
        nextFree = e.EndSector + 1;
    }
}

// The ends must meet within 100 m, and the farthest point rules out a walk that hardly leaves its
// start.
TEST_F(DemoCardTest, TheWalkIsAClosedLoopOfAFewKilometres) {
    const std::vector<TocEntry> pictures = Pictures();
    ASSERT_GE(pictures.size(), 2u);
    double length = 0, farthest = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const TocEntry& e = pictures[i];
        EXPECT_GT(e.North, 47.0);
        EXPECT_LT(e.North, 48.5);
        EXPECT_GT(e.East, 11.0);
        EXPECT_LT(e.East, 12.5);
        if (i > 0) length += DistanceMetres(pictures[i - 1], e);
        farthest = std::max(farthest, DistanceMetres(pictures.front(), e));
    }
    EXPECT_LT(DistanceMetres(pictures.front(), pictures.back()), 100.0);
    EXPECT_GT(farthest, 500.0);
    EXPECT_GT(length, 2000.0);
    EXPECT_LT(length, 8000.0);
}

TEST_F(DemoCardTest, AltitudesRiseAndFall) {
    const std::vector<TocEntry> pictures = Pictures();
    double low = 1e9, high = -1e9;
    int rises = 0, falls = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        low = std::min(low, pictures[i].Altitude);
        high = std::max(high, pictures[i].Altitude);
        // Equal neighbours count as neither a rise nor a fall.
        if (i > 0 && pictures[i].Altitude > pictures[i - 1].Altitude) ++rises;
        if (i > 0 && pictures[i].Altitude < pictures[i - 1].Altitude) ++falls;
    }
    EXPECT_GE(low, 650.0);
    EXPECT_LE(high, 950.0);
    EXPECT_GE(high - low, 100.0);
    EXPECT_GE(rises, 10);
    EXPECT_GE(falls, 10);
}

TEST_F(DemoCardTest, EntriesAreAboutAMinuteApart) {
    const std::vector<TocEntry> entries = Entries();
    std::vector<int> gaps;
    for (size_t i = 1; i < entries.size(); ++i)
        gaps.push_back(SecondsOfDay(entries[i]) - SecondsOfDay(entries[i - 1]));
    for (size_t i = 0; i < gaps.size(); ++i) {
        // Gap 0 lies between entries 1 and 2, so i + 2 names the later one. This needs the gaps
        // still unsorted.
        SCOPED_TRACE(i + 2);
        EXPECT_GE(gaps[i], 30);
        EXPECT_LE(gaps[i], 20 * 60);
    }
    std::sort(gaps.begin(), gaps.end());
    // The median, unlike a mean, isn't pulled up by the few long pauses allowed above.
    const int median = gaps[gaps.size() / 2];
    EXPECT_GE(median, 45);
    EXPECT_LE(median, 75);
}

TEST_F(DemoCardTest, EveryPictureIsADistinctJpegOf640By480InTheFlavourPlanned) {
    const std::vector<TocEntry> entries = Entries();
    int progressive = 0, grayscale = 0;
    QSet<QByteArray> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TocEntry& e = entries[i];
        if (e.FolderName != "BILDER") continue;
        const int n = static_cast<int>(i + 1);
        SCOPED_TRACE(n);
        const QByteArray jpeg = Content(e);
        ASSERT_GE(jpeg.size(), 1000);
        // FF D9 ends a JPEG file, so a range that stops early or runs on fails here.
        EXPECT_TRUE(jpeg.endsWith("\xFF\xD9")) << "the sector range cuts the picture";
        seen.insert(jpeg);

        const JpegFrame frame = FindFrame(jpeg);
        ASSERT_TRUE(frame.found);
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, 480);
        const bool isProgressive = frame.marker == 0xFFC2;
        const bool isGray = frame.components == 1;
        EXPECT_TRUE(isProgressive || frame.marker == 0xFFC0) << std::hex << frame.marker;
        EXPECT_TRUE(isGray || frame.components == 3) << frame.components;
        // n counts all entries, logger starts included, as the demo lists do.
        EXPECT_EQ(isProgressive, Contains(demo::kProgressiveEntries, n));
        EXPECT_EQ(isGray, Contains(demo::kGrayscaleEntries, n));
        progressive += isProgressive;
        grayscale += isGray;

        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(jpeg, "JPEG"));
        EXPECT_EQ(decoded.size(), QSize(640, 480));
        // Qt looks at the pixels, so a picture with three components must really contain colour.
        EXPECT_EQ(decoded.isGrayscale(), isGray);
    }
    EXPECT_GE(progressive, 1);
    EXPECT_GE(grayscale, 1);
    // The set drops equal pictures, so a repeat makes it smaller than the list.
    EXPECT_EQ(seen.size(), static_cast<qsizetype>(Pictures().size())) << "pictures repeat";
}

TEST_F(DemoCardTest, GeneratingAgainGivesTheSameBytes) {
    // Compared inside EXPECT_TRUE so that a failure doesn't print two whole cards.
    EXPECT_TRUE(demo::BuildDemoCard() == *card_);
}

TEST_F(DemoCardTest, WritesTheCardToAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("demo_card.img");
    ASSERT_TRUE(demo::WriteDemoCard(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == *card_);
    // A missing folder must be reported as a failure, not created.
    EXPECT_FALSE(demo::WriteDemoCard(dir.filePath("missing/demo_card.img")));
}

}  // namespace
}  // namespace gpscard::testing
