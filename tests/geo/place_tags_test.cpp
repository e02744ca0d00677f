// The place's location fields in a picture: put in as new segments where
// the picture has no XMP and no IPTC, merged through exiv2 where it has,
// the picture's own kept unless replaced; read back through exiv2.
#include <gtest/gtest.h>

#include <QImage>
#include <exiv2/exiv2.hpp>
#include <map>
#include <string>

#include "geo/exiv2_bytes.h"
#include "geo/geo_tools.h"
#include "geo/place_segments.h"
#include "geo/place_tags.h"

namespace gpscard::testing {
namespace {

std::map<std::string, std::string> LocationFields(const QByteArray& jpeg) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    image->readMetadata();
    std::map<std::string, std::string> fields;
    for (const Exiv2::Xmpdatum& d : image->xmpData()) fields[d.key()] = d.toString();
    for (const Exiv2::Iptcdatum& d : image->iptcData()) fields[d.key()] = d.toString();
    return fields;
}

PlaceNames Zgorzelec() {
    return {QStringLiteral("Zgorzelec"), QStringLiteral("Lower Silesia"), QStringLiteral("Poland"),
            QStringLiteral("PL"), QStringLiteral("POL")};
}

// A picture with XMP of a photo manager's: a keyword, and perhaps a city.
QByteArray WithXmp(const QByteArray& jpeg, const char* city) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    image->readMetadata();
    image->xmpData()["Xmp.dc.subject"] = "Brücke";
    if (city) image->xmpData()["Xmp.photoshop.City"] = city;
    image->writeMetadata();
    return ReadBack(image->io());
}

TEST(PlaceTagsTest, WritesTheFieldsWhereverThePictureHadItsOwn) {
    const QByteArray plain = MakeJpeg(40, 30);
    const struct {
        const char* what;
        QByteArray picture;
        bool replace;
        bool newSegments;  // no metadata library needed
        const char* city;  // as read back
    } cases[] = {
        {"no XMP, no IPTC", plain, false, true, "Zgorzelec"},
        {"a keyword of its own", WithXmp(plain, nullptr), false, false, "Zgorzelec"},
        {"a city of its own", WithXmp(plain, "Görlitz"), false, false, "Görlitz"},
        {"a city of its own, replaced", WithXmp(plain, "Görlitz"), true, false, "Zgorzelec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InsertPlaceSegments(c.picture, Zgorzelec()).has_value(), c.newSegments);
        const std::optional<QByteArray> named = WritePlaceTags(c.picture, Zgorzelec(), c.replace);
        ASSERT_TRUE(named.has_value());
        auto fields = LocationFields(*named);
        EXPECT_EQ(fields["Xmp.photoshop.City"], c.city);
        if (std::string(c.city) == "Görlitz") {
            // The picture's own fields, all of them, as they were.
            EXPECT_EQ(fields.count("Iptc.Application2.City"), 0u);
            EXPECT_EQ(*named, c.picture);
            continue;
        }
        EXPECT_EQ(fields["Xmp.photoshop.State"], "Lower Silesia");
        EXPECT_EQ(fields["Xmp.photoshop.Country"], "Poland");
        EXPECT_EQ(fields["Xmp.iptc.CountryCode"], "PL");
        EXPECT_EQ(fields["Iptc.Application2.City"], "Zgorzelec");
        EXPECT_EQ(fields["Iptc.Application2.ProvinceState"], "Lower Silesia");
        EXPECT_EQ(fields["Iptc.Application2.CountryCode"], "POL");
        EXPECT_EQ(fields["Iptc.Application2.CountryName"], "Poland");
        EXPECT_EQ(fields["Iptc.Envelope.CharacterSet"], "\x1b%G");
        if (!c.newSegments) {
            EXPECT_EQ(fields["Xmp.dc.subject"], "Brücke");
        }
        // The pixels stay the picture's.
        EXPECT_EQ(QImage::fromData(*named), QImage::fromData(c.picture));
    }
}

TEST(PlaceTagsTest, NamesTooLongForIimAreCutWhereACharacterBegins) {
    PlaceNames place = Zgorzelec();
    // 31 ASCII letters and a two-byte letter: 33 bytes, one over IIM's 32.
    place.city = QString(31, u'a') + QStringLiteral("ł");
    place.region = QString(40, u'ż');
    const std::optional<QByteArray> named = WritePlaceTags(MakeJpeg(16, 16), place, false);
    ASSERT_TRUE(named.has_value());
    auto fields = LocationFields(*named);
    EXPECT_EQ(fields["Iptc.Application2.City"], std::string(31, 'a'));
    EXPECT_EQ(QString::fromStdString(fields["Iptc.Application2.ProvinceState"]), QString(16, u'ż'));
    // XMP holds them whole.
    EXPECT_EQ(QString::fromStdString(fields["Xmp.photoshop.City"]), place.city);
    EXPECT_EQ(IimText(QStringLiteral("Görlitz"), 2), QByteArray("G"));
}

TEST(PlaceTagsTest, AnEmptyPlaceLeavesThePictureAsItIs) {
    const QByteArray plain = MakeJpeg(16, 16);
    EXPECT_EQ(WritePlaceTags(plain, PlaceNames{}, true), plain);
    EXPECT_FALSE(WritePlaceTags(QByteArray("not a picture"), Zgorzelec(), false).has_value());
}

}  // namespace
}  // namespace gpscard::testing
