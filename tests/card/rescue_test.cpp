// Rescuing a failing card: the map in ddrescue's format, the phases over a
// source whose sectors fail as a dying card's do, the order the card's table
// gives, the lost entries, and going on after a stop at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "card/rescue.h"
#include "card/rescue_loss.h"
#include "card/rescue_map.h"
#include "card/rescue_order.h"
#include "fixtures/card_image_builder.h"
#include "support/faulty_sector_source.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

TEST(RescueMapTest, ReadsTheDocumentedExampleAndWritesWhatItReads) {
    const QByteArray text =
        "# Mapfile. Created by GNU ddrescue version 1.27\n"
        "# current_pos  current_status  current_pass\n"
        "0x00120000     ?               1\n"
        "#      pos        size  status\n"
        "0x00000000  0x00117000  +\n"
        "0x00117000  0x00000200  -\n"
        "0x00117200  0x00001000  /\n"
        "0x00118200  0x00007E00  *\n"
        "0x00120000  0x00048000  ?\n";
    QString error;
    const std::optional<RescueMap> map = RescueMap::Parse(text, &error);
    ASSERT_TRUE(map) << error.toStdString();
    EXPECT_EQ(map->Size(), 0x168000);
    EXPECT_EQ(map->currentPos, 0x120000);
    EXPECT_EQ(map->BytesOf(BlockStatus::BadSector), 0x200);
    EXPECT_EQ(map->Missing(0x116E00, 0x400), 0x200);
    // Written again, it is the same text but for the heading.
    const QByteArray again = map->Format({});
    EXPECT_EQ(again.mid(again.indexOf("0x0012")), text.mid(text.indexOf("0x0012")));
}

TEST(RescueMapTest, RefusesWhatIsNoMapOfOneSource) {
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"empty", ""},
        {"no status line", "0x0 0x200 +\n"},
        {"unknown status", "0 ? 1\n0 512 x\n"},
        {"gap", "0 ? 1\n0 512 +\n1024 512 -\n"},
        {"overlap", "0 ? 1\n0 1024 +\n512 512 -\n"},
        {"not from 0", "0 ? 1\n512 512 +\n"},
        {"negative", "0 ? 1\n0 -512 +\n"},
        {"text", "a ? 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(RescueMap::Parse(c.text, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(RescueMapTest, MarkingJoinsAndSplitsBlocks) {
    RescueMap map(10 * 512);
    map.Mark(512, 1024, BlockStatus::Finished);
    map.Mark(1536, 512, BlockStatus::Finished);
    map.Mark(1024, 512, BlockStatus::BadSector);
    map.Mark(9 * 512, 4096, BlockStatus::NonTrimmed);  // cut to the map
    const std::vector<MapBlock> blocks = map.AllBlocks();
    const std::vector<std::pair<int64_t, char>> want = {{0, '?'},    {512, '+'},  {1024, '-'},
                                                        {1536, '+'}, {2048, '?'}, {9 * 512, '*'}};
    ASSERT_EQ(blocks.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(blocks[i].pos, want[i].first);
        EXPECT_EQ(char(blocks[i].status), want[i].second);
    }
    EXPECT_EQ(map.Size(), 10 * 512);
    EXPECT_EQ(map.Missing(0, 10 * 512), 8 * 512);
}

// The image in memory: notes each write, and how often each sector was written.
class MemoryImage : public RescueImage {
public:
    QByteArray bytes;
    std::map<int64_t, int> writesOf;
    std::map<int64_t, size_t> firstWriteOf;  // sector -> the how-manieth write first brought it
    size_t writes = 0;

    bool WriteAt(int64_t offset, const uint8_t* data, size_t size) override {
        const auto end = offset + static_cast<qsizetype>(size);
        if (bytes.size() < end) bytes.resize(end, '\0');
        std::copy(data, data + size, bytes.data() + offset);
        for (int64_t k = offset / kSectorSize + 1; k <= (end - 1) / kSectorSize + 1; ++k) {
            ++writesOf[k];
            firstWriteOf.emplace(k, writes);
        }
        ++writes;
        return true;
    }
};

// Stops the rescue after a number of reads; counts the phases that were
// started and ended without a read (each costs a save of the map).
class CountingWatch : public RescueWatch {
public:
    int64_t reads = 0;
    int64_t stopAt = -1;
    int idlePhases = 0;
    bool Go() override {
        ++asked_;
        return stopAt < 0 || reads++ < stopAt;
    }
    void Changed(const RescueMap&, int64_t, bool phaseStarts) override {
        if (!phaseStarts) return;
        if (phaseStarted_ && askedAtPhase_ == asked_) ++idlePhases;
        phaseStarted_ = true;
        askedAtPhase_ = asked_;
    }

private:
    int64_t asked_ = 0;
    int64_t askedAtPhase_ = 0;
    bool phaseStarted_ = false;
};

FixtureEntry File(const QByteArray& folder, const QByteArray& name, qsizetype bytes, int seed) {
    return fixtures::NamedEntry(folder, name).Content(fixtures::PatternBytes(bytes, 5, seed, 11));
}

// A card of 20 entries in three TOC sectors (3, 4, 5): pictures, and a track
// file between them.
struct DyingCard {
    CardImageBuilder builder;
    QByteArray bytes;
    int64_t badTocSector = 4;  // entries 9 to 16
    std::set<int64_t> alwaysBad;
    int64_t failsOnce = 0, failsThrice = 0;

    // With `picturesFail` false only the TOC sector fails.
    explicit DyingCard(bool picturesFail = true) {
        for (int n = 1; n <= 20; ++n) {
            if (n == 6)
                builder.Add(File("GPS", "TRACK", 40 * 512 + 100, n));
            else
                builder.Add(File("BILDER", "IMG" + QByteArray::number(n), 6 * 512 + 37 * n, n));
        }
        bytes = builder.Build();
        // Bad sectors in pictures 3 and 17 (whose records are readable) and
        // in the TOC.
        alwaysBad = {badTocSector};
        if (!picturesFail) return;
        alwaysBad.insert({Sector(3, 2), Sector(17, 0), Sector(17, 1)});
        failsOnce = Sector(5, 3);
        failsThrice = Sector(6, 10);
    }
    // The k-th sector (from 0) of entry n's file, in read numbering.
    int64_t Sector(int n, int k) const { return builder.Entry(n).startSector + 1 + k; }
    void Break(FaultySectorSource& source) const {
        for (const int64_t k : alwaysBad) source.Fail(k);
        if (failsOnce > 0) source.Fail(failsOnce, 1);
        if (failsThrice > 0) source.Fail(failsThrice, 3);
    }
};

struct RescueOutcome {
    RescueMap map{0};
    MemoryImage image;
    std::map<int64_t, int> readsOf;
    int64_t imageBytes = 0;
    int idlePhases = 0;
};

// Rescues the card, stopping after each of `stops` reads (counted within
// each run) and going on with the same map and image.
RescueOutcome RescueCard(const DyingCard& card, const RescueSettings& settings,
                         const std::vector<int64_t>& stops = {}) {
    FaultySectorSource source(card.bytes);
    card.Break(source);
    RescueOutcome out;
    out.map = RescueMap(card.bytes.size());
    for (size_t run = 0; run <= stops.size(); ++run) {
        CountingWatch watch;
        watch.stopAt = run < stops.size() ? stops[run] : -1;
        Rescue rescue(source, out.map, out.image, watch, settings);
        MemoryImage& image = out.image;
        TableOrder order(
            rescue, out.map, [&image] { return std::make_unique<FaultySectorSource>(image.bytes); },
            false);
        const bool done = order.Copy() && order.Finish();
        if (run == stops.size()) {
            EXPECT_TRUE(done);
        }
        out.imageBytes = order.ImageBytes();
        out.idlePhases += watch.idlePhases;
    }
    out.readsOf = source.readsOf;
    return out;
}

TEST(RescueTest, BadSectorsAreMappedAndEveryOtherSectorRescuedReadOncePerPass) {
    const DyingCard card;
    const int64_t sectors = card.bytes.size() / kSectorSize;
    for (const int retries : {0, 1}) {
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "retries " << retries << " reverse " << reverse);
            const RescueOutcome got = RescueCard(card, {retries, reverse});
            std::set<int64_t> bad = card.alwaysBad;
            // Read in the copy phase twice and once more in trimming or scraping.
            if (retries == 0) bad.insert(card.failsThrice);
            for (int64_t k = 1; k <= sectors; ++k) {
                const int64_t at = (k - 1) * kSectorSize;
                const bool isBad = bad.count(k) > 0;
                EXPECT_EQ(got.map.Missing(at, kSectorSize), isBad ? kSectorSize : 0) << k;
                EXPECT_EQ(got.map.Blocks(BlockStatus::BadSector, at, kSectorSize).size(),
                          isBad ? 1u : 0u)
                    << k;
                if (!isBad) {
                    EXPECT_TRUE(got.image.bytes.mid(at, kSectorSize) ==
                                card.bytes.mid(at, kSectorSize))
                        << k;
                }
                EXPECT_LE(got.image.writesOf.count(k) ? got.image.writesOf.at(k) : 0, 1) << k;
                // The copy phase's runs, large then small, then trimming or
                // scraping, then each retry.
                EXPECT_LE(got.readsOf.count(k) ? got.readsOf.at(k) : 0, 3 + retries) << k;
            }
            EXPECT_EQ(got.map.BytesOf(BlockStatus::NonTried), 0);
            EXPECT_EQ(got.map.BytesOf(BlockStatus::NonTrimmed), 0);
            EXPECT_EQ(got.map.BytesOf(BlockStatus::NonScraped), 0);
            EXPECT_EQ(got.map.phase, RescuePhase::Finished);
        }
    }
}

TEST(RescueTest, AHealthyCardIsReadOnceAndNoPhaseStartsWithNothingToRead) {
    DyingCard card(false);
    card.alwaysBad.clear();
    for (const int retries : {0, 2}) {
        SCOPED_TRACE(retries);
        const RescueOutcome got = RescueCard(card, {retries, false});
        ASSERT_EQ(got.imageBytes, card.bytes.size());
        EXPECT_EQ(got.map.Missing(0, got.imageBytes), 0);
        EXPECT_TRUE(got.image.bytes == card.bytes);
        for (int64_t k = 1; k <= got.imageBytes / kSectorSize; ++k) {
            EXPECT_EQ(got.readsOf.count(k) ? got.readsOf.at(k) : 0, 1) << k;
            EXPECT_EQ(got.image.writesOf.at(k), 1) << k;
        }
        EXPECT_EQ(got.idlePhases, 0);
        EXPECT_EQ(got.map.phase, RescuePhase::Finished);
    }
    // A failing card too: only the phases that have blocks to read start.
    EXPECT_EQ(RescueCard(DyingCard(), {1, false}).idlePhases, 0);
}

TEST(RescueTest, TheTableComesFirstThenThePicturesThenTheRest) {
    for (const bool picturesFail : {false, true}) {
        SCOPED_TRACE(picturesFail);
        const DyingCard card(picturesFail);
        const RescueOutcome got = RescueCard(card, {});
        const auto when = [&](int64_t k) { return got.image.firstWriteOf.at(k); };
        EXPECT_EQ(when(2), 0u);
        EXPECT_LT(when(2), when(3));
        EXPECT_LT(when(5), when(card.Sector(1, 0)));
        // Every readable sector of the pictures whose records came, also
        // those beside a bad one that only trimming gets, before any of the
        // rest: the track file, and the pictures the lost TOC sector names.
        size_t pictures = 0;
        for (const int n : {1, 2, 3, 4, 5, 7, 8, 17, 18, 19, 20}) {
            const FixtureEntry e = card.builder.Entry(n);
            for (int64_t k = e.startSector + 1; k <= e.endSector + 1; ++k)
                if (!card.alwaysBad.count(k)) pictures = std::max(pictures, when(k));
        }
        size_t rest = SIZE_MAX;
        for (const int n : {6, 9, 12, 16}) {
            const FixtureEntry e = card.builder.Entry(n);
            for (int64_t k = e.startSector + 1; k <= e.endSector + 1; ++k)
                if (got.image.firstWriteOf.count(k)) rest = std::min(rest, when(k));
        }
        EXPECT_LT(pictures, rest);
        const FixtureEntry lastEntry = card.builder.Entry(20);
        EXPECT_EQ(got.imageBytes, (int64_t{lastEntry.endSector} + 1) * kSectorSize);
    }
}

// Notes each read's sectors, in the order they were read.
class ReadLogSource : public FaultySectorSource {
public:
    using FaultySectorSource::FaultySectorSource;
    std::vector<SectorSpan> runs;

    bool ReadRun(int64_t first, size_t bytes, uint8_t* out) override {
        const auto sectors = static_cast<int64_t>((bytes + kSectorSize - 1) / kSectorSize);
        runs.push_back({first, first + sectors - 1});
        return FaultySectorSource::ReadRun(first, bytes, out);
    }
};

TEST(RescueTest, OnAWholeDeviceEveryPictureIsSettledBeforeTheRestOfTheDeviceIsRead) {
    // Twenty pictures of 600 sectors at the start of a device four times the
    // card's size; the TOC sector of entries 9 to 16 fails, so their pictures
    // are known only as part of the used part.
    CardImageBuilder builder;
    for (int n = 1; n <= 20; ++n)
        builder.Add(File("BILDER", "IMG" + QByteArray::number(n), 600 * 512 - 100, n));
    const QByteArray card = builder.Build();
    const int64_t used = card.size() / kSectorSize;
    const auto sector = [&](int n, int k) { return builder.Entry(n).startSector + 1 + k; };
    // Bad sectors every 700 from picture 2 to 7, so that the copy's large
    // runs fail in a row and it steps ahead; one in each of two pictures
    // whose records are lost, and one there that fails only once.
    std::set<int64_t> bad{4, sector(10, 300), sector(13, 5)};
    for (int64_t k = sector(2, 10); k < sector(8, 0); k += 700) bad.insert(k);
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        ReadLogSource source(card + QByteArray(3 * card.size(), '\0'));
        for (const int64_t k : bad) source.Fail(k);
        source.Fail(sector(14, 100), 1);
        RescueMap map(4 * card.size());
        MemoryImage image;
        CountingWatch watch;
        Rescue rescue(source, map, image, watch, {0, reverse});
        TableOrder order(
            rescue, map, [&image] { return std::make_unique<FaultySectorSource>(image.bytes); },
            true);
        ASSERT_TRUE(order.Copy() && order.Finish());
        // The used part is done: every sector but the bad ones rescued.
        EXPECT_EQ(map.Missing(0, used * kSectorSize),
                  static_cast<int64_t>(bad.size()) * kSectorSize);
        EXPECT_EQ(map.BytesOf(BlockStatus::BadSector),
                  static_cast<int64_t>(bad.size()) * kSectorSize);
        // No read of a picture's sector comes after the first read beyond the
        // used part, which was read.
        const auto beyond = std::find_if(source.runs.begin(), source.runs.end(),
                                         [&](const SectorSpan& run) { return run.last > used; });
        ASSERT_NE(beyond, source.runs.end());
        const auto late = std::find_if(beyond, source.runs.end(), [&](const SectorSpan& run) {
            return run.first <= used && run.last >= sector(1, 0);
        });
        EXPECT_EQ(late, source.runs.end()) << "sectors " << late->first << " to " << late->last
                                           << " read after sector " << beyond->first;
    }
}

TEST(RescueTest, LostEntriesAreThoseOfTheBadTocSectorAndTheDamagedPictures) {
    const DyingCard card;
    const RescueOutcome got = RescueCard(card, {1, false});
    FaultySectorSource image(got.image.bytes);
    const std::optional<std::vector<LostEntry>> lost = LostEntries(image, got.map);
    ASSERT_TRUE(lost);
    std::vector<std::pair<int32_t, int64_t>> found;  // entry, missing bytes (-1: record lost)
    for (const LostEntry& e : *lost) found.emplace_back(e.n, e.recordLost ? -1 : e.loss.missing);
    std::vector<std::pair<int32_t, int64_t>> want{{3, 512}};
    for (int32_t n = 9; n <= 16; ++n) want.emplace_back(n, -1);
    want.emplace_back(17, 1024);
    EXPECT_EQ(found, want);
    EXPECT_EQ((*lost)[0].loss.bytes, 6 * 512 + 37 * 3);
}

// The map's blocks as its text gives them, without the status line.
QByteArray Blocks(const RescueMap& map) {
    const QByteArray text = map.Format({});
    return text.mid(text.indexOf("#      pos"));
}

TEST(RescueTest, StoppedAtAnyMomentItGoesOnToTheSameEnd) {
    const DyingCard card;
    const RescueOutcome whole = RescueCard(card, {1, false});
    std::mt19937 random(24);
    for (const bool reverse : {false, true}) {
        std::vector<int64_t> stops;
        for (int i = 0; i < 10; ++i)
            stops.push_back(std::uniform_int_distribution<int64_t>(0, 12)(random));
        SCOPED_TRACE(reverse);
        const RescueOutcome resumed = RescueCard(card, {1, reverse}, stops);
        EXPECT_EQ(Blocks(resumed.map), Blocks(whole.map));
        for (const auto& [k, writes] : resumed.image.writesOf) EXPECT_EQ(writes, 1) << k;
        for (const MapBlock& block : resumed.map.AllBlocks()) {
            if (block.status == BlockStatus::Finished) {
                EXPECT_TRUE(resumed.image.bytes.mid(block.pos, block.size) ==
                            card.bytes.mid(block.pos, block.size));
            }
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
