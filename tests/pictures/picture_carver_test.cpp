// Where a picture found by its bytes ends, and whether it is kept: the walk
// through its structure against the pictures as a camera writes them.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "card/sector_source.h"
#include "card/source_bytes.h"
#include "fixtures/carving_jpegs.h"
#include "pictures/jpeg_codec.h"
#include "pictures/picture_carver.h"

namespace gpscard {
namespace {

using fixtures::CarvingJpeg;
using fixtures::JpegShape;
using Kind = JpegEnd::Kind;

QByteArray Noise(int bytes, uint32_t seed) {
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = char(seed >> 16);
    }
    return out;
}

// A source holding `bytes` and nothing else.
std::unique_ptr<ImageSectorSource> SourceOf(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("source.img"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    return ImageSectorSource::Open(path);
}

const QByteArray kPlain = CarvingJpeg({160, 120, 1});

struct EndCase {
    const char* name;
    std::function<QByteArray()> bytes;
    Kind kind;
    int64_t end;  // -1: the JPEG's size (the whole of `picture`)
    std::function<QByteArray()> picture;
};

const EndCase kEnds[] = {
    {"Baseline", [] { return kPlain + Noise(3000, 5); }, Kind::Whole, -1, [] { return kPlain; }},
    // The thumbnail's EOI comes first; the picture goes on past it.
    {"ExifThumbnail",
     [] {
         return fixtures::WithExifThumbnail(CarvingJpeg({160, 120, 2}), CarvingJpeg({32, 24, 3})) +
                Noise(700, 1);
     },
     Kind::Whole, -1,
     [] {
         return fixtures::WithExifThumbnail(CarvingJpeg({160, 120, 2}), CarvingJpeg({32, 24, 3}));
     }},
    {"Progressive",
     [] {
         return CarvingJpeg({160, 120, 4, true}) + Noise(900, 2);
     },
     Kind::Whole, -1,
     [] {
         return CarvingJpeg({160, 120, 4, true});
     }},
    {"RestartMarkers",
     [] {
         return CarvingJpeg({160, 120, 5, false, 1}) + Noise(900, 3);
     },
     Kind::Whole, -1,
     [] {
         return CarvingJpeg({160, 120, 5, false, 1});
     }},
    // FF D8 FF and then no segment.
    {"Junk", [] { return QByteArray("\xFF\xD8\xFF\x00", 4) + Noise(5000, 4); }, Kind::Broken, 2,
     nullptr},
    // The source ends inside the scan.
    {"CutBySourceEnd", [] { return kPlain.left(kPlain.size() * 2 / 3); }, Kind::Cut,
     kPlain.size() * 2 / 3, nullptr},
    // A newer picture begins at a sector inside the older one's scan.
    {"NextPictureInside",
     [] {
         return kPlain.left(1024) + CarvingJpeg({64, 48, 9}) + Noise(600, 6);
     },
     Kind::Broken, 1024, nullptr},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class JpegEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(JpegEndTest, TheWalkEndsWhereThePictureDoes) {
    const EndCase& c = GetParam();
    QTemporaryDir dir;
    const QByteArray bytes = c.bytes();
    const std::unique_ptr<ImageSectorSource> source = SourceOf(dir, bytes);
    ASSERT_TRUE(source);
    SourceBytes held(*source, 1);
    const JpegEnd end = FindJpegEnd(held, kMaxCarvedBytes);
    EXPECT_EQ(end.kind, c.kind);
    const int64_t expected = c.end < 0 ? c.picture().size() : c.end;
    EXPECT_EQ(int64_t(end.end), expected);
    if (c.kind == Kind::Whole) {
        EXPECT_TRUE(DecodesClean(reinterpret_cast<const uint8_t*>(bytes.constData()), end.end));
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegEndTest, ::testing::ValuesIn(kEnds),
                         [](const auto& p) { return std::string(p.param.name); });

// A sector of zeros inside the scan: the structure still ends at the EOI,
// but libjpeg tells the corruption, at the size the check decodes at and at
// full size alike.
TEST(CarvedDecodeTest, ASectorOfZerosInTheScanDoesNotDecodeClean) {
    for (const JpegShape& shape :
         {JpegShape{320, 240, 7}, JpegShape{320, 240, 8, true}, JpegShape{320, 240, 9, false, 2}}) {
        QByteArray damaged = CarvingJpeg(shape);
        ASSERT_GT(damaged.size(), 4 * 512);
        damaged.replace(2 * 512, 512, QByteArray(512, '\0'));
        QTemporaryDir dir;
        const std::unique_ptr<ImageSectorSource> source = SourceOf(dir, damaged);
        SourceBytes held(*source, 1);
        const JpegEnd end = FindJpegEnd(held, kMaxCarvedBytes);
        EXPECT_EQ(end.kind, Kind::Whole);
        EXPECT_EQ(int64_t(end.end), damaged.size());
        const auto* data = reinterpret_cast<const uint8_t*>(damaged.constData());
        EXPECT_FALSE(DecodesClean(data, size_t(damaged.size()), 1)) << shape.seed;
        EXPECT_FALSE(DecodesClean(data, size_t(damaged.size()), 8)) << shape.seed;
        const QByteArray whole = CarvingJpeg(shape);
        EXPECT_TRUE(DecodesClean(reinterpret_cast<const uint8_t*>(whole.constData()),
                                 size_t(whole.size()), 1));
    }
}

}  // namespace
}  // namespace gpscard
