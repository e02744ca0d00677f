/*
 * Puts a place's names into a JPEG's location fields, or renders them as XMP attributes for a
 * sidecar. WritePlaceTags first has ready-made segments inserted, and only when that yields
 * nothing does exiv2 parse and rewrite the picture. The two key tables drive this second route:
 * they decide whether the picture has location fields of its own, which ones are erased and where
 * the new values go.
 */
#include "geo/place_tags.h"

#include <cstring>
#include <exiv2/exiv2.hpp>
#include <memory>

#include "geo/exiv2_bytes.h"
#include "geo/place_segments.h"

namespace gpscard {

namespace {

// The order is that of xmpValues in WritePlaceTags, which pairs keys and values by index.
// IsPlaceXmpKey reads the list too, so it also decides what a sidecar merge replaces.
constexpr const char* kXmpKeys[] = {"Xmp.photoshop.City", "Xmp.photoshop.State",
                                    "Xmp.photoshop.Country", "Xmp.iptc.CountryCode"};
// Paired by index with iptcValues; here the country's code comes before its name, the reverse of
// kXmpKeys.
constexpr const char* kIptcKeys[] = {"Iptc.Application2.City", "Iptc.Application2.ProvinceState",
                                     "Iptc.Application2.CountryCode",
                                     "Iptc.Application2.CountryName"};

// Ampersands, angle brackets and double quotes become entities, so that a name can't end the
// attribute it stands in.
QByteArray XmlEscaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

template <typename Data, typename Key>
bool HasAny(const Data& data, const char* const (&keys)[4]) {
    for (const char* k : keys)
        if (data.findKey(Key(k)) != data.end()) return true;
    return false;
}

template <typename Data, typename Key>
void EraseAll(Data& data, const char* const (&keys)[4]) {
    // An IPTC field may occur several times, and erasing invalidates iterators, so each key is
    // looked up afresh until none is left.
    for (const char* k : keys)
        for (auto it = data.findKey(Key(k)); it != data.end(); it = data.findKey(Key(k)))
            data.erase(it);
}

}  // namespace

bool IsPlaceXmpKey(const char* key) {
    for (const char* k : kXmpKeys)
        if (std::strcmp(k, key) == 0) return true;
    return false;
}

QByteArray PlaceXmpAttributes(const PlaceNames& place) {
    if (place.IsEmpty()) return {};
    QByteArray out =
        "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
        "    xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\"\n";
    const auto attribute = [&](const char* name, const QString& value) {
        if (!value.isEmpty()) out += "    " + QByteArray(name) + "=\"" + XmlEscaped(value) + "\"\n";
    };
    attribute("photoshop:City", place.city);
    attribute("photoshop:State", place.region);
    attribute("photoshop:Country", place.country);
    attribute("Iptc4xmpCore:CountryCode", place.countryCode);
    return out;
}

std::optional<QByteArray> WritePlaceTags(const QByteArray& jpeg, const PlaceNames& place,
                                         bool replace) {
    if (place.IsEmpty()) return jpeg;
    // The logger's pictures have neither XMP nor IPTC: their segments go in
    // as they are, with nothing to keep.
    if (std::optional<QByteArray> inserted = InsertPlaceSegments(jpeg, place)) return inserted;
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
        image->readMetadata();
        Exiv2::XmpData& xmp = image->xmpData();
        Exiv2::IptcData& iptc = image->iptcData();
        // One field in either group counts: a picture with just an IPTC city keeps it and gets no
        // XMP names either.
        const bool own = HasAny<Exiv2::XmpData, Exiv2::XmpKey>(xmp, kXmpKeys) ||
                         HasAny<Exiv2::IptcData, Exiv2::IptcKey>(iptc, kIptcKeys);
        if (own && !replace) return jpeg;
        // Fields the new place has no value for go as well; otherwise an old state could stay
        // beside a new city.
        EraseAll<Exiv2::XmpData, Exiv2::XmpKey>(xmp, kXmpKeys);
        EraseAll<Exiv2::IptcData, Exiv2::IptcKey>(iptc, kIptcKeys);
        const QString* xmpValues[] = {&place.city, &place.region, &place.country,
                                      &place.countryCode};
        for (size_t i = 0; i < std::size(kXmpKeys); ++i)
            if (!xmpValues[i]->isEmpty()) xmp[kXmpKeys[i]] = xmpValues[i]->toStdString();
        // City and Province-State hold 32 bytes, the country's name 64.
        const std::pair<const QString*, int> iptcValues[] = {
            {&place.city, 32}, {&place.region, 32}, {&place.countryCode3, 3}, {&place.country, 64}};
        for (size_t i = 0; i < std::size(kIptcKeys); ++i)
            if (!iptcValues[i].first->isEmpty())
                iptc[kIptcKeys[i]] =
                    IimText(*iptcValues[i].first, iptcValues[i].second).toStdString();
        // ESC % G: the fields are UTF-8.
        iptc["Iptc.Envelope.CharacterSet"] = std::string("\x1b%G");
        image->writeMetadata();
        return ReadBack(image->io());
    } catch (const std::exception&) {  // the library's errors among them
        return std::nullopt;
    }
}

}  // namespace gpscard
