/*
 * Builds the table of document writers once and looks up a row in it by name.
 */
#include "documents/document_formats.h"

namespace gpscard {

const std::vector<DocumentFormat>& DocumentFormats() {
    // The table is built on the first call and lives until the program ends, so pointers into it
    // from FindDocumentFormat stay valid. A row that stops before the flags leaves both false; kmz
    // must spell out ownCommand to reach binary.
    static const std::vector<DocumentFormat> formats{
        {QStringLiteral("gpx"), QStringLiteral("GPX 1.1"), WriteGpx,
         QStringLiteral("the track and the pictures' positions as GPX 1.1"), true},
        {QStringLiteral("kml"), QStringLiteral("KML"), WriteKml,
         QStringLiteral("a placemark per picture showing it, the track as lines")},
        {QStringLiteral("kmz"), QStringLiteral("KMZ"), WriteKmz,
         QStringLiteral("the KML in a ZIP with the pictures' thumbnails, for Google Earth"), false,
         true},
        {QStringLiteral("geojson"), QStringLiteral("GeoJSON"), WriteGeoJson,
         QStringLiteral("a point per picture, the track as a multi line string")},
        {QStringLiteral("csv"), QStringLiteral("CSV"), WriteCsv,
         QStringLiteral("one row per picture, signed degrees under exiftool's tag names")},
    };
    return formats;
}

const DocumentFormat* FindDocumentFormat(const QString& name) {
    // Compared exactly, case included: "kml" finds a row, "KML" gives nullptr.
    for (const DocumentFormat& format : DocumentFormats())
        if (format.name == name) return &format;
    return nullptr;
}

}  // namespace gpscard
