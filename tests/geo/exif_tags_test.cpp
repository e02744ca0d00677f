// The block the program makes itself and the one the metadata library makes
// from the same tag table hold the same tags, with the same values.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <limits>
#include <set>

#include "geo/exif_tags.h"
#include "geo/geotag.h"
#include "geo_tools.h"
#include "jpeg_variants.h"

namespace gpscard::testing {
namespace {

// Tags the same plain JPEG along two paths, through the program's own EXIF block and through the
// metadata library, and reads both results back with Exiv2. The two lists must agree in order,
// group, type and value, which the defaulted comparison of this struct checks field by field. The
// tag numbers are then held against the tables the program writes from, so a tag missing from both
// blocks is noticed too.
struct TagText {
    uint16_t number;
    std::string group, type, value;
    auto operator<=>(const TagText&) const = default;
};

std::vector<TagText> ReadTags(const QByteArray& jpeg) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    // Until this call the image's EXIF data is empty, and the list below would be empty with it.
    image->readMetadata();
    std::vector<TagText> tags;
    for (const Exiv2::Exifdatum& d : image->exifData())
        tags.push_back({d.tag(), d.groupName(), d.typeName(), d.toString()});
    return tags;
}

// A set drops order and repeats, so the comparisons below ask just which tags are present in one
// directory.
std::set<uint16_t> Numbers(const std::vector<ExifTagValue>& list, ExifIfd ifd) {
    std::set<uint16_t> numbers;
    for (const ExifTagValue& v : list)
        if (v.tag.ifd == ifd) numbers.insert(v.tag.number);
    return numbers;
}

TEST(ExifTagsTest, OwnBlockAndLibraryBlockHoldTheTable) {
    const QByteArray plain = MakeJpeg(40, 30);
    // Hour 25 is on no clock, so that case expects no local time tags. The altitude that is not a
    // number tests a position without a height.
    const struct {
        const char* name;
        TocEntry entry;
        bool localTime;
    } cases[] = {
        {"with time", Entry(47.25f, -3.5f, 12.0f, {2, 3, 24}, 4, 5, 6), true},
        {"no time", Entry(-33.9f, 151.2f, -2.0f, {2, 3, 24}, 25, 5, 6), false},
        {"no height",
         Entry(10.0f, 20.0f, std::numeric_limits<float>::quiet_NaN(), {2, 3, 24}, 4, 5, 6), true},
    };
    for (const auto& c : cases) {
        const GeotagResult own = GeotagJpeg(plain, c.entry, QTimeZone("Europe/Paris"));
        // A block without tags goes through the library, which writes the
        // base tags there.
        const GeotagResult library =
            GeotagJpeg(WithEmptyExif(plain), c.entry, QTimeZone("Europe/Paris"));
        ASSERT_TRUE(own.tagged && library.tagged) << c.name;
        const std::vector<TagText> tags = ReadTags(own.bytes);
        EXPECT_EQ(ReadTags(library.bytes), tags) << c.name;

        const std::optional<GpsTags> gps = ComputeGpsTags(c.entry);
        ASSERT_TRUE(gps) << c.name;
        std::set<uint16_t> image = Numbers(BaseTagList(40, 30), ExifIfd::Image);
        // The pointers to the Photo and GPS directories are tags of the Image directory
        // themselves, so they are expected there besides the base tags.
        image.insert({exif_tag::kExifIfdPointer.number, exif_tag::kGpsIfdPointer.number});
        std::set<uint16_t> photo = Numbers(BaseTagList(40, 30), ExifIfd::Photo);
        if (c.localTime) {
            // Default values are enough here, since the numbers alone are used.
            const std::set<uint16_t> time = Numbers(LocalTimeTagList({}), ExifIfd::Photo);
            photo.insert(time.begin(), time.end());
        }
        std::set<uint16_t> found[3];
        // Whatever is neither Image nor Photo is counted as GPS, so a tag in an unexpected group
        // is not passed over: its number turns up in the last comparison.
        for (const TagText& t : tags)
            found[t.group == "Image" ? 0 : t.group == "Photo" ? 1 : 2].insert(t.number);
        EXPECT_EQ(found[0], image) << c.name;
        EXPECT_EQ(found[1], photo) << c.name;
        EXPECT_EQ(found[2], Numbers(GpsTagList(*gps), ExifIfd::Gps)) << c.name;
    }
}

}  // namespace
}  // namespace gpscard::testing
