// What a copy does with a run and a sector that can't be read, by its
// policy, forwards and backwards.
#include <gtest/gtest.h>

#include <vector>

#include "card/sector_copy.h"
#include "support/faulty_sector_source.h"

namespace gpscard::testing {
namespace {

// Every sector's bytes differ from every other's.
QByteArray Medium(int64_t sectors) {
    QByteArray bytes(sectors * kSectorSize, '\0');
    // 512 * 7 is a multiple of 256, so the first term alone would give each sector the same bytes.
    // The sector term sets them apart: sector 1 starts with 0, sector 2 with 13, sector 3 with 26,
    // and no start recurs within 256 sectors.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / kSectorSize * 13) & 0xFF);
    return bytes;
}

// Puts each piece where its sectors lie and notes the problems in order.
class PlacingSink : public CopySink {
public:
    // The medium's bytes vary within a sector, so none of its sectors can pass for one of 'U'
    // only.
    explicit PlacingSink(int64_t sectors) : image(sectors * kSectorSize, 'U') {}
    QByteArray image;  // 'U' where nothing came
    std::vector<CopyProblem> problems;
    std::vector<int64_t> pieceStarts;

    bool Bytes(const CopyPiece& piece) override {
        pieceStarts.push_back(piece.first);
        // Sectors count from 1, so sector 13 lands at byte 6144. The piece replaces as many bytes
        // as it brings, which keeps the sectors after it in place.
        image.replace((piece.first - 1) * kSectorSize, static_cast<qsizetype>(piece.size),
                      QByteArray(reinterpret_cast<const char*>(piece.data),
                                 static_cast<qsizetype>(piece.size)));
        return true;
    }
    void Problem(const CopyProblem& problem) override { problems.push_back(problem); }
};

TEST(SectorCopyTest, EachPolicyTreatsABadSectorItsOwnWay) {
    using Kind = CopyProblem::Kind;
    using On = CopyPolicy::OnUnreadable;
    // With runs of 8 this makes five: 1..8, 9..16, 17..24, 25..32 and 33..40.
    constexpr int64_t kSectors = 40;
    constexpr int64_t kBad = 13;  // in the run 9..16
    const QByteArray medium = Medium(kSectors);
    const struct {
        const char* name;
        bool bySector;
        On on;
        bool reverse;
        std::vector<CopyProblem> problems;
        // What the copy left without bytes ('U'), and where zeros went ('0').
        int64_t gapFirst, gapLast;
        char gap;
        // Zeros put in for a bad sector count as given: 40 under Zeros, 39 under Skip.
        int64_t sectorsGiven;
        // Runs plus single reads. Forwards, Stop takes runs 1..8 and 9..16, then sectors 9 to 13
        // alone: 2 + 5. Backwards it takes four runs down to 9..16, then 16, 15, 14 and 13: 4 + 4,
        // with 24 + 3 sectors given.
        int reads;
    } cases[] = {
        {"zeros",
         true,
         On::Zeros,
         false,
         {{Kind::Unreadable, kBad, kBad}},
         kBad,
         kBad,
         '0',
         40,
         5 + 8},
        {"skip",
         true,
         On::Skip,
         false,
         {{Kind::Unreadable, kBad, kBad}},
         kBad,
         kBad,
         'U',
         39,
         5 + 8},
        {"stop",
         true,
         On::Stop,
         false,
         {{Kind::Unreadable, kBad, kBad}},
         kBad,
         kSectors,
         'U',
         12,
         2 + 5},
        {"run left for later",
         false,
         On::Skip,
         false,
         {{Kind::RunFailed, 9, 16}},
         9,
         16,
         'U',
         32,
         5},
        {"backwards, stop",
         true,
         On::Stop,
         true,
         {{Kind::Unreadable, kBad, kBad}},
         1,
         kBad,
         'U',
         27,
         4 + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultySectorSource source(medium);
        // Without a count the sector fails at every read, so reading it alone after its run fails
        // too.
        source.Fail(kBad);
        CopyPolicy policy;
        policy.runSectors = 8;
        policy.failedRunBySector = c.bySector;
        policy.onUnreadable = c.on;
        policy.reverse = c.reverse;
        PlacingSink sink(kSectors);
        const CopyResult result = CopySectors(source, {1, kSectors, 512}, policy, sink);

        ASSERT_EQ(sink.problems.size(), c.problems.size());
        for (size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(sink.problems[i].kind, c.problems[i].kind);
            EXPECT_EQ(sink.problems[i].first, c.problems[i].first);
            EXPECT_EQ(sink.problems[i].last, c.problems[i].last);
        }
        for (int64_t k = 1; k <= kSectors; ++k) {
            const QByteArray got = sink.image.mid((k - 1) * kSectorSize, kSectorSize);
            const bool inGap = k >= c.gapFirst && k <= c.gapLast;
            // The sink starts out as 'U', so a sector given as zeros differs from one that never
            // came.
            const QByteArray want = !inGap         ? source.Sector(k)
                                    : c.gap == '0' ? QByteArray(kSectorSize, '\0')
                                                   : QByteArray(kSectorSize, 'U');
            EXPECT_TRUE(got == want) << "sector " << k;
        }
        EXPECT_EQ(result.sectors, c.sectorsGiven);
        // Both Stop cases reach the bad sector and end there; the others go on to the last sector.
        EXPECT_EQ(result.ended, c.on == On::Stop);
        EXPECT_EQ(source.reads, c.reads);
        // The bad sector was read once, or once more alone after its run.
        EXPECT_EQ(source.readsOf[kBad], c.bySector ? 2 : 1);
        if (c.reverse) {
            ASSERT_FALSE(sink.pieceStarts.empty());
            // The last run, 33..40, comes first, yet as one piece that starts at its lowest
            // sector.
            EXPECT_EQ(sink.pieceStarts.front(), 33);
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
