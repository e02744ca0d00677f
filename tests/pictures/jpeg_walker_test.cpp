// Walking a JPEG's segments to its end: past thumbnails, through scans, and
// stopping with a reason on what isn't whole.

#include <gtest/gtest.h>

#include <vector>

#include "pictures/jpeg_samples.h"
#include "pictures/jpeg_walker.h"
#include "pictures/scan_bomb.h"

namespace gpscard {
namespace {

using namespace jpeg_marker;

// Gives a view, not a copy: the array must outlive the walker that reads through it. A temporary
// such as kPicture.left(cut) will do only within the one expression that walks it.
std::span<const uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

// The length is big-endian and counts its own two bytes but not the marker: a body of 65 bytes
// becomes FF, marker, 00 43, body. Sixteen bits must hold it, so a body can have 65533 bytes at
// the most.
QByteArray Segment(uint8_t marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

// For markers that stand alone, with neither length nor body: SOI and EOI.
QByteArray Marker(uint8_t marker) { return QByteArray("\xFF", 1) + char(marker); }

struct Walk {
    std::vector<JpegSegment> segments;
    JpegWalkStop stop = JpegWalkStop::None;
    JpegWalkState state;
};

// Calls Next() until it yields nothing and only then asks for the reason and the state. A state
// left by an earlier walk, passed as `from`, resumes that walk.
Walk WalkAll(const QByteArray& jpeg, JpegGaps gaps = JpegGaps::Refuse, JpegWalkState from = {}) {
    JpegWalker walker(Bytes(jpeg), gaps, from);
    Walk walk;
    while (const std::optional<JpegSegment> segment = walker.Next())
        walk.segments.push_back(*segment);
    walk.stop = walker.stop();
    walk.state = walker.state();
    return walk;
}

std::vector<uint8_t> Markers(const Walk& walk) {
    std::vector<uint8_t> markers;
    for (const JpegSegment& s : walk.segments) markers.push_back(s.marker);
    return markers;
}

// Globals of one file are initialised from top to bottom, so this has to stay above kHeaders, and
// both above kPicture.
const QByteArray kThumbnail = EncodeJpegRgb(samples::QuadrantBitmap(16, 16), false);
// Six segments. The explicit 6 keeps the two zeros after "Exif", where a bare literal would end.
// The frame body reads 08 (bits per sample), 0030 (height 48), 0040 (width 64), 01 (one
// component). The whole thumbnail, with markers of its own, lies inside the APP1 body.
const QByteArray kHeaders = Marker(kSoi) + Segment(kApp1, QByteArray("Exif\0\0", 6) + kThumbnail) +
                            Segment(kDqt, QByteArray(65, '\1')) +
                            Segment(kSof0, QByteArray::fromHex("080030004001011100")) +
                            Segment(kDht, QByteArray(20, '\0')) +
                            Segment(kDri, QByteArray::fromHex("0004"));
// Entropy-coded data with stuffed zeros and restarts, then fill bytes.
const QByteArray kScan = Segment(kSos, QByteArray::fromHex("010100003f00")) +
                         QByteArray::fromHex("12ff0034ffd056ff00ffd178ffff");
// The scan data ends in FF FF, so the picture closes with FF FF FF D9: two fill bytes, then the
// EOI marker.
const QByteArray kPicture = kHeaders + kScan + Marker(kEoi);

TEST(JpegWalker, WalksAPictureToItsEndPastTheThumbnailsEnd) {
    // Makes sure the test means something: the first FF D9 must be an earlier one than the
    // picture's own, or stopping at the wrong EOI would go unnoticed.
    ASSERT_LT(kPicture.indexOf("\xFF\xD9"), kPicture.size() - 2);
    const Walk walk = WalkAll(kPicture);
    EXPECT_EQ(Markers(walk),
              (std::vector<uint8_t>{kSoi, kApp1, kDqt, kSof0, kDht, kDri, kSos, kEoi}));
    EXPECT_EQ(walk.stop, JpegWalkStop::End);
    ASSERT_EQ(walk.segments.size(), 8u);
    EXPECT_EQ(walk.segments[1].offset, 2u);
    // The size takes in the marker (2), the length field (2), "Exif" with its zeros (6) and the
    // thumbnail; the body leaves out the first four bytes.
    EXPECT_EQ(walk.segments[1].size, 2u + 2 + 6 + uint64_t(kThumbnail.size()));
    EXPECT_EQ(walk.segments[1].body.size(), 6u + kThumbnail.size());
    // The EOI after two fill bytes starts at the last of them.
    EXPECT_EQ(walk.segments.back().offset, uint64_t(kPicture.size()) - 2);
    EXPECT_EQ(walk.segments.back().end(), uint64_t(kPicture.size()));
}

TEST(JpegWalker, FindsEveryScanOfEncodedPictures) {
    const Bitmap picture = samples::QuadrantBitmap(48, 32);
    for (const QByteArray& jpeg :
         {EncodeJpegRgb(picture, false), EncodeJpegRgb(picture, true),
          samples::GrayscaleJpeg(40, 24, true), samples::ScanBomb(picture, 50)}) {
        const Walk walk = WalkAll(jpeg);
        EXPECT_EQ(walk.stop, JpegWalkStop::End);
        // Guards back() below. ScanBomb() returns an empty array when it can't build its picture,
        // and that would leave no segments.
        ASSERT_FALSE(walk.segments.empty());
        EXPECT_EQ(walk.segments.back().end(), uint64_t(jpeg.size()));
        std::vector<uint64_t> scans;
        for (const JpegSegment& s : walk.segments)
            if (s.marker == kSos) scans.push_back(s.offset);
        // samples::Scans() finds the scans with a loop of its own, so two separate walks have to
        // agree. Both give the offset of the SOS marker, not of the data behind it.
        std::vector<uint64_t> expected;
        for (const samples::Scan& s : samples::Scans(jpeg)) expected.push_back(uint64_t(s.start));
        EXPECT_EQ(scans, expected);
    }
}

TEST(JpegWalker, StopsWithAReason) {
    // The first entropy-coded byte: SOS has 2 marker bytes and a length of 8. The data begins 12
    // FF 00 34, so a cut at +3 falls after the stuffed zero and everything is used up, while a cut
    // at +2 leaves a bare FF and the walk stops on it, at +1.
    const qsizetype scanData = kHeaders.size() + 2 + 8;
    const struct {
        const char* name;
        QByteArray jpeg;
        JpegGaps gaps;
        JpegWalkStop stop;
        // Where a later walk would go on. A segment cut in its length or body isn't reported and
        // the offset stays at its marker: 2, right after SOI, for the cut at 100 bytes. A cut in
        // the scan data still counts the SOS, hence 7.
        uint64_t stoppedAt;
        size_t segments;
    } cases[] = {
        {"empty", QByteArray(), JpegGaps::Refuse, JpegWalkStop::Truncated, 0, 0},
        {"no EOI", kHeaders, JpegGaps::Refuse, JpegWalkStop::Truncated, uint64_t(kHeaders.size()),
         6},
        {"cut inside the thumbnail", kPicture.left(100), JpegGaps::Refuse, JpegWalkStop::Truncated,
         2, 1},
        {"cut inside a length", kPicture.left(3), JpegGaps::Refuse, JpegWalkStop::Truncated, 2, 1},
        {"cut inside a scan", kPicture.left(scanData + 3), JpegGaps::Refuse,
         JpegWalkStop::Truncated, uint64_t(scanData + 3), 7},
        // The last 0xFF may begin a marker.
        {"cut after an 0xFF in a scan", kPicture.left(scanData + 2), JpegGaps::Refuse,
         JpegWalkStop::Truncated, uint64_t(scanData + 1), 7},
        {"cut in the fill bytes", kPicture.left(kPicture.size() - 2), JpegGaps::Refuse,
         JpegWalkStop::Truncated, uint64_t(kPicture.size() - 3), 7},
        {"junk between segments", Marker(kSoi) + "junk" + kPicture.mid(2), JpegGaps::Refuse,
         JpegWalkStop::NotAMarker, 2, 1},
        {"junk passed over", Marker(kSoi) + "junk\xFF" + kPicture.mid(2), JpegGaps::Skip,
         JpegWalkStop::End, 0, 8},
        {"a stuffed zero where a segment begins", Marker(kSoi) + QByteArray("\xFF\0", 2),
         JpegGaps::Refuse, JpegWalkStop::NotAMarker, 2, 1},
        {"a length below two", Marker(kSoi) + QByteArray::fromHex("ffe00001"), JpegGaps::Refuse,
         JpegWalkStop::BadLength, 2, 1},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8), JpegGaps::Refuse,
         JpegWalkStop::NotAMarker, 0, 0},
    };
    for (const auto& c : cases) {
        const Walk walk = WalkAll(c.jpeg, c.gaps);
        EXPECT_EQ(walk.stop, c.stop) << c.name;
        EXPECT_EQ(walk.segments.size(), c.segments) << c.name;
        // The row that reaches the end carries 0 only to fill the field.
        if (c.stop != JpegWalkStop::End) {
            EXPECT_EQ(walk.state.offset, c.stoppedAt) << c.name;
        }
    }
}

// Bytes read in pieces: a walk cut anywhere goes on from where it stopped
// over the longer bytes and finds what one walk over the whole finds.
TEST(JpegWalker, GoesOnWhereItWasCut) {
    const Walk whole = WalkAll(kPicture);
    // Each proper prefix is tried, from no bytes up to all but the last, so no cut holds a whole
    // EOI and each first walk must report Truncated.
    for (qsizetype cut = 0; cut < kPicture.size(); ++cut) {
        const Walk first = WalkAll(kPicture.left(cut));
        ASSERT_EQ(first.stop, JpegWalkStop::Truncated) << cut;
        // Offsets count from the start of the whole picture, so the lists can be joined: a segment
        // reported twice or lost at the cut shows up as a difference. Gaps are refused, so going
        // on amid scan data works only if the state also tells that a scan is open.
        const Walk rest = WalkAll(kPicture, JpegGaps::Refuse, first.state);
        std::vector<uint64_t> offsets;
        for (const Walk* part : {&first, &rest})
            for (const JpegSegment& s : part->segments) offsets.push_back(s.offset);
        std::vector<uint64_t> expected;
        for (const JpegSegment& s : whole.segments) expected.push_back(s.offset);
        EXPECT_EQ(offsets, expected) << cut;
        EXPECT_EQ(rest.stop, JpegWalkStop::End) << cut;
    }
}

TEST(JpegWalker, ReadsTheSizeFromFrameHeadersOnly) {
    const QByteArray frame = QByteArray::fromHex("080030004001011100");
    // DHT (C4) and DAC (CC) lie among the frame markers C0 to CF but carry tables, so the same
    // body must give no size there. The last row keeps 08 00 30 00, which ends halfway through the
    // width.
    const struct {
        uint8_t marker;
        QByteArray body;
        std::optional<int> width;
    } cases[] = {
        {kSof0, frame, 64},
        {kSof2, frame, 64},
        {kSof15, frame, 64},
        {kDht, frame, std::nullopt},
        {kDac, frame, std::nullopt},
        {kApp0, frame, std::nullopt},
        {kSof0, frame.left(4), std::nullopt},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Segment(c.marker, c.body);
        // Starts right at the segment: the walker doesn't insist on an SOI first.
        const std::optional<JpegSegment> segment = JpegWalker(Bytes(bytes)).Next();
        ASSERT_TRUE(segment) << int(c.marker);
        const std::optional<JpegFrameSize> size = FrameSize(*segment);
        ASSERT_EQ(size.has_value(), c.width.has_value()) << int(c.marker);
        if (!size) continue;
        EXPECT_EQ(size->width, *c.width);
        EXPECT_EQ(size->height, 48);
    }
}

}  // namespace
}  // namespace gpscard
