// Which card a rescue map belongs to: the identity line in the map's
// comments, and the finished sectors an image shares with its source.
#include "card/rescue_identity.h"

#include <gtest/gtest.h>

#include "support/faulty_sector_source.h"

namespace gpscard::testing {
namespace {

// A SHA-256 digest in hex has 64 digits, and 'a' is a valid lowercase one.
const QByteArray kDigestA(64, 'a');

// Writes the identity among a map's comments and reads the same text twice: once for the identity,
// once as a map. A digest or serial that is not known has to come back empty, not as some
// placeholder text.
TEST(RescueIdentityTest, TheLineSurvivesTheMapAndDdrescueReadsPastIt) {
    const struct {
        QByteArray toc;
        QString serial;
    } cases[] = {
        {kDigestA, QStringLiteral("0x1c2d3e4f")},
        {{}, QStringLiteral("0x1c2d3e4f")},
        {kDigestA, {}},
        {{}, {}},
        {kDigestA, QStringLiteral("a b#c=d\xe4")},  // blanks, '#', '=' and more stay inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial.toStdString());
        RescueMap map(4096);
        map.Mark(0, 1024, BlockStatus::Finished);
        const QByteArray text =
            map.Format({QStringLiteral("Mapfile"), IdentityLine({c.toc, c.serial})});
        const RecordedIdentity recorded = IdentityOfMap(text);
        // These stop the case on failure, because the lines after them dereference the optional.
        ASSERT_FALSE(recorded.damaged);
        ASSERT_TRUE(recorded.identity);
        EXPECT_EQ(recorded.identity->masterTocSha256, c.toc);
        EXPECT_EQ(recorded.identity->serial, c.serial);
        const std::optional<RescueMap> back = RescueMap::Parse(text, nullptr);
        ASSERT_TRUE(back);
        // The finished range still has its 1024 bytes, so the identity line disturbed nothing in
        // the map proper.
        EXPECT_EQ(back->BytesOf(BlockStatus::Finished), 1024);
    }
}

// Three outcomes are kept apart: no line, a good line, and a damaged one that yields no identity.
// The form is strict: 64 lowercase hex digits, the digest before the serial, and neither part
// missing or empty. A second line counts as damage even when it equals the first.
TEST(RescueIdentityTest, AMapWithoutTheLineRecordsNothingAndADamagedLineIsTold) {
    const QByteArray good = "# Source identity: master-toc-sha256=" + kDigestA + " serial=none\n";
    const struct {
        QByteArray text;
        bool damaged;
        bool identity;
    } cases[] = {
        {"# Mapfile\n0x0 + 1\n0x0 0x200 +\n", false, false},
        {good, false, true},
        {"# Source identity: master-toc-sha256=abc serial=none\n", true, false},
        {"# Source identity: master-toc-sha256=" + QByteArray(64, 'A') + " serial=none\n", true,
         false},
        {"# Source identity: master-toc-sha256=unknown\n", true, false},
        {"# Source identity: serial=none master-toc-sha256=unknown\n", true, false},
        {"# Source identity: master-toc-sha256=unknown serial=\n", true, false},
        {good + good, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const RecordedIdentity recorded = IdentityOfMap(c.text);
        EXPECT_EQ(recorded.damaged, c.damaged);
        EXPECT_EQ(recorded.identity.has_value(), c.identity);
    }
}

// A part counts only when both sides have it, and one such part that differs is enough. The same
// digest with serials 0x01 and 0x02 means two cards; a digest against none means nothing.
TEST(RescueIdentityTest, OnlyWhatBothSidesKnowTellsTwoCardsApart) {
    const QByteArray digestB(64, 'b');
    const QString serial = QStringLiteral("0x01");
    const struct {
        RescueIdentity recorded, now;
        bool differs;
    } cases[] = {
        {{kDigestA, serial}, {kDigestA, serial}, false},
        {{kDigestA, serial}, {digestB, serial}, true},
        {{kDigestA, serial}, {kDigestA, QStringLiteral("0x02")}, true},
        {{kDigestA, {}}, {kDigestA, serial}, false},
        {{{}, serial}, {digestB, serial}, false},
        {{kDigestA, {}}, {{}, {}}, false},  // sector 2 can't be read now
        {{kDigestA, {}}, {digestB, {}}, true},
    };
    // IdentityDifference answers with a text that is empty when nothing differs, hence the
    // negation.
    for (const auto& c : cases)
        EXPECT_EQ(IdentityDifference(c.recorded, c.now).isEmpty(), !c.differs);
}

QByteArray Card(char seed) {
    QByteArray bytes(200 * kSectorSize, '\0');
    // i * 7 alone repeats every 256 bytes and would make all sectors alike. Adding the sector's
    // index, 0 to 199, makes each one different, so comparing the wrong sectors is noticed.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 512 + seed);
    return bytes;
}

TEST(RescueIdentityTest, AnImageOfAnotherCardDiffersInASectorTheMapCallsFinished) {
    const QByteArray card = Card(0);
    QByteArray otherToc = card;
    // Byte 532 lies in sector 2, the Master-TOC, and is the only byte changed.
    otherToc[kSectorSize + 20] = 'X';
    QByteArray otherPictures = card;  // the same table, other pictures
    // Byte 40 * 512 is the first of sector 41, which is why that row expects 41 or later. Single
    // bytes may match the card by chance, but no whole sector does.
    for (int i = 40 * kSectorSize; i < otherPictures.size(); ++i) otherPictures[i] = char(i);
    const struct {
        const char* what;
        QByteArray image;
        int64_t finishedFrom, finishedTo;  // bytes
        std::optional<int64_t> differing;
        int64_t failingSector;  // on the source, 0: none
    } cases[] = {
        {"the same card", card, 0, card.size(), std::nullopt, 0},
        {"another Master-TOC", otherToc, 0, card.size(), 2, 0},
        {"other pictures", otherPictures, 0, card.size(), 41, 0},
        {"the differing part not yet rescued", otherPictures, 0, 40 * kSectorSize, std::nullopt, 0},
        {"sector 2 unreadable on the source", otherToc, 0, card.size(), std::nullopt, 2},
    };
    // Only sectors the map calls finished may be compared: with 40 finished, the change from
    // sector 41 on goes unseen. A sector the source cannot read proves nothing either, so a
    // changed sector 2 that fails there yields no difference.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultySectorSource source(card);
        if (c.failingSector) source.Fail(c.failingSector);
        FaultySectorSource image(c.image, false);
        RescueMap map(card.size());
        // Mark takes a start and a length, so the end from the table is turned into a length.
        map.Mark(c.finishedFrom, c.finishedTo - c.finishedFrom, BlockStatus::Finished);
        const std::optional<int64_t> found = FirstDifferingSector(source, image, map, 5);
        if (!c.differing) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        // Any sample may tell other pictures; the table is checked first.
        if (*c.differing == 2)
            EXPECT_EQ(*found, 2);
        else
            EXPECT_GE(*found, *c.differing);
    }
}

}  // namespace
}  // namespace gpscard::testing
