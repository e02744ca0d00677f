// CSV under exiftool's tag names, one row per picture with a position.
#include "documents/map_formats.h"
#include "documents/track_documents.h"
#include "geo/geo_text.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"
#include "platform/core/number_text.h"

namespace gpscard {

namespace {

void CsvField(DocumentOut& out, const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r')) {
        out << bytes;
        return;
    }
    bytes.replace("\"", "\"\"");
    out << '"' << bytes << '"';
}

// A date as EXIF gives it ("2024:03:05") and a time of day ("23:30:07"),
// made for every row without a format parse.
void ExifDate(DocumentOut& out, const QDate& date) {
    if (date.year() < 0 || date.year() > 9999) {
        out << date.toString(u"yyyy:MM:dd").toLatin1();
        return;
    }
    char text[10];
    WriteDate(text, date.year(), date.month(), date.day(), ':');
    out << std::string_view(text, sizeof text);
}

void ClockTime(DocumentOut& out, const QTime& time) {
    char text[8];
    WriteClock(text, time.hour(), time.minute(), time.second());
    out << std::string_view(text, sizeof text);
}

void CsvRow(DocumentOut& out, const TrackEntry& t, const TrackDocumentOptions& options) {
    const auto tags = ComputeGpsTags(t.entry);
    QString source = PicturePath(t, options);
    if (source.isEmpty()) source = EntryFileName(t.entry);
    // Signed numbers for every reader; exiftool takes the side from the
    // reference beside each.
    CsvField(out, source);
    out << ',';
    out.Real(t.entry.North);
    out << ',' << tags->latitude.ref << ',';
    out.Real(t.entry.East);
    out << ',' << tags->longitude.ref << ',';
    if (tags->altitudeRef) {
        out.Real(t.entry.Altitude);
        out << (*tags->altitudeRef ? ",Below Sea Level," : ",Above Sea Level,");
    } else {
        out << ",,";
    }
    if (tags->date) ExifDate(out, *tags->date);
    out << ',';
    if (tags->utcTime) ClockTime(out, *tags->utcTime);
    // The local time as extract --geotag writes it.
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(t.entry, std::nullopt)) {
        out << ',';
        ExifDate(out, local->local.date());
        out << ' ';
        ClockTime(out, local->local.time());
        out << ',';
        out.Text(local->offset);
    } else {
        out << ",,";
    }
    // The XMP location fields under exiftool's names with their group (a
    // bare City would go into IPTC alone); empty where unknown, which
    // exiftool -csv= leaves as the picture has it.
    const PlaceNames place = EntryPlace(t, options);
    for (const QString* part : {&place.city, &place.region, &place.country, &place.countryCode}) {
        out << ',';
        CsvField(out, *part);
    }
    out << '\n';
}

}  // namespace

bool WriteCsv(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out) {
    out << "SourceFile,GPSLatitude,GPSLatitudeRef,GPSLongitude,GPSLongitudeRef,GPSAltitude,"
           "GPSAltitudeRef,GPSDateStamp,GPSTimeStamp,DateTimeOriginal,OffsetTimeOriginal,"
           "XMP-photoshop:City,XMP-photoshop:State,XMP-photoshop:Country,"
           "XMP-iptcCore:CountryCode\n";
    return entries(EntryPass::Whole, [&](const TrackEntry& t) {
        if (IsMappedPicture(t)) CsvRow(out, t, options);
    });
}

}  // namespace gpscard
