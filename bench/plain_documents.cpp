/*
 * Formats a card image as GPX, KML, GeoJSON or CSV straight from the raw record bytes, appending
 * text to one string. FormatDocumentPlainly sets the pointer to the ready local times and places,
 * then runs the one formatter asked for, which walks the records once or more with ForEachRecord.
 * The three map formats first gather the usable positions into a Track and write the pictures
 * before it; CSV has pictures only. KML, GeoJSON and CSV take picture names from a fresh Names
 * object per document, and record number n links a record to its local time and place.
 */
#include "plain_documents.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "image_records.h"
#include "known_local_times.h"

namespace gpscard::bench {
namespace {

// One position with its UTC time as text. The 20 characters fill `time` completely with no
// terminating zero, so it is read with an explicit length and only when hasTime is set.
struct Point {
    float north, east, altitude;
    bool hasTime;
    char time[20];  // 2024-06-21T08:00:01Z
};

// Rejects NaN, infinities and values out of range, and also exactly 0/0, which stands for no
// position. A point on the equator alone, such as 0/10, is kept.
bool Usable(double north, double east) {
    return std::isfinite(north) && std::isfinite(east) && std::fabs(north) <= 90 &&
           std::fabs(east) <= 180 && !(north == 0 && east == 0);
}

// Writes two digits, 7 as "07". The value must lie in 0 to 99 to give digits.
void Two(char* at, int v) {
    at[0] = static_cast<char>('0' + v / 10);
    at[1] = static_cast<char>('0' + v % 10);
}

// The month indexes the table and must be 1 to 12; PointOf tests it before calling.
int DaysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Decodes position, height and time from a record. A bad date or time costs the point only its
// time: it comes back with hasTime false and its coordinates in place. The position is not tested
// here, so callers ask Usable first where they need it.
Point PointOf(const uint8_t* r) {
    Point p{static_cast<float>(F32(r + 38)),
            static_cast<float>(F32(r + 42)),
            static_cast<float>(F32(r + 46)),
            false,
            {}};
    // Two-digit years turn at 80: 79 becomes 2079 and 80 becomes 1980.
    const int day = r[32], month = r[33], yy = r[34], year = yy < 80 ? 2000 + yy : 1900 + yy;
    // The order matters: the month is checked before DaysIn uses it as an index, and the
    // short-circuit stops there when it is out of range.
    if (yy > 99 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || r[35] > 23 ||
        r[36] > 59 || r[37] > 59)
        return p;
    p.hasTime = true;
    std::memcpy(p.time, "0000-00-00T00:00:00Z", 20);
    Two(p.time, year / 100);
    Two(p.time + 2, year % 100);
    Two(p.time + 5, month);
    Two(p.time + 8, day);
    Two(p.time + 11, r[35]);
    Two(p.time + 14, r[36]);
    Two(p.time + 17, r[37]);
    return p;
}

// The pictures' local times, given to the floor (known_local_times.h).
thread_local const std::vector<KnownLocalTime>* knownTimes = nullptr;

// Null when the entry has no local time. Known below gives the record regardless, since a place
// can be there without a time.
const KnownLocalTime* LocalTime(int32_t n) {
    const KnownLocalTime& known = (*knownTimes)[static_cast<size_t>(n - 1)];
    return known.known ? &known : nullptr;
}

const KnownLocalTime& Known(int32_t n) { return (*knownTimes)[static_cast<size_t>(n - 1)]; }

// In the order of KnownLocalTime::place, so one index serves for key and value.
constexpr const char* kPlaceKeys[] = {"city", "region", "country", "country_code"};

// "City, Region, Country (CC)" of the parts there are.
std::string PlaceText(const KnownLocalTime& known) {
    // Missing parts drop out together with their comma: Berlin, no region, Germany and DE give
    // "Berlin, Germany (DE)".
    std::string text;
    for (int i = 0; i < 3; ++i) {
        if (known.place[i].empty()) continue;
        if (!text.empty()) text += ", ";
        text += known.place[i];
    }
    if (!known.place[3].empty()) text += " (" + known.place[3] + ")";
    return text;
}

// Seven bytes are compared, the zero included, so that a longer name that merely begins with
// BILDER does not match.
bool IsPicture(const uint8_t* r) { return std::memcmp(r, "BILDER\0", 7) == 0; }

// A 16-byte name without its zero bytes.
std::string_view Name(const uint8_t* field, char (&buffer)[16]) {
    size_t n = 0;
    for (int i = 0; i < 16; ++i)
        if (field[i] != 0) buffer[n++] = static_cast<char>(field[i]);
    return {buffer, n};
}

// Appends to a string it does not own. Most methods return the writer, so calls can be chained
// with the escaping chosen piece by piece; operator<< itself escapes nothing.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    Writer& operator<<(std::string_view text) {
        out_.append(text);
        return *this;
    }
    // Gives the shortest decimal that reads back as the same float, without an exponent. The cast
    // to float is what keeps it short: 52.1 stored as a float would print as 52.09999847412109 or
    // longer when taken as a double. 64 characters hold the longest finite float in this form.
    Writer& Real(double value) {
        char text[64];
        out_.append(
            text,
            static_cast<size_t>(
                std::to_chars(text, text + 64, float(value), std::chars_format::fixed).ptr - text));
        return *this;
    }
    // CP1252 below 0x80 is ASCII; the bench's names are, and other bytes are
    // written as Latin-1 to UTF-8, the same amount of work per byte.
    Writer& Utf8(std::string_view latin) {
        for (const char c : latin) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                out_.push_back(c);
            } else {
                out_.push_back(static_cast<char>(0xC0 | b >> 6));
                out_.push_back(static_cast<char>(0x80 | (b & 0x3F)));
            }
        }
        return *this;
    }
    // Apostrophes pass unchanged, so the result fits element text and attributes in double quotes,
    // not ones in single quotes.
    Writer& Xml(std::string_view text) {
        for (const char c : text) {
            switch (c) {
                case '&':
                    out_ += "&amp;";
                    break;
                case '<':
                    out_ += "&lt;";
                    break;
                case '>':
                    out_ += "&gt;";
                    break;
                case '"':
                    out_ += "&quot;";
                    break;
                default:
                    out_.push_back(c);
            }
        }
        return *this;
    }
    // Escapes a file name for a URL: a space becomes %20, while slashes stay. What comes out holds
    // no ampersand, angle bracket or quote, so it can be put into XML without a further pass
    // through Xml.
    Writer& Percent(std::string_view text) {
        static const char hex[] = "0123456789ABCDEF";
        for (const char c : text) {
            // Unsigned, so that bytes from 0x80 up shift to 8 to 15 and index the digits instead
            // of going negative.
            const auto b = static_cast<unsigned char>(c);
            if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
                out_.push_back(c);
            } else {
                out_.push_back('%');
                out_.push_back(hex[b >> 4]);
                out_.push_back(hex[b & 15]);
            }
        }
        return *this;
    }
    Writer& Json(std::string_view text) {
        static const char hex[] = "0123456789abcdef";
        out_ += '"';
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (b < 0x20) {
                out_ += "\\u00";
                out_ += hex[b >> 4];
                out_ += hex[b & 15];
            } else {
                out_ += c;
            }
        }
        out_ += '"';
        return *this;
    }
    // Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
    // inside: a "b" comes out as "a ""b""".
    Writer& CsvField(std::string_view text) {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) return *this << text;
        out_ += '"';
        for (const char c : text) {
            if (c == '"') out_ += '"';
            out_ += c;
        }
        out_ += '"';
        return *this;
    }
    // Longitude comes first, as KML and GeoJSON both want it. Callers pass withHeight only where
    // the altitude is finite, since Real would otherwise write inf or nan as a coordinate.
    void LonLat(const Point& p, bool withHeight) {
        Real(p.east) << ",";
        Real(p.north);
        if (withHeight) *this << ",", Real(p.altitude);
    }

private:
    std::string& out_;
};

// 64-bit hashes of the names given out, in a table of open addressing
// that doubles when half full.
class NameHashes {
public:
    // False when the hash was there already.
    bool Insert(uint64_t hash) {
        if (hash == 0) hash = 1;  // 0 marks a free slot
        // Also makes the first table, as 2 > 0 holds for an empty one. With 1024 slots the 512th
        // hash still fits and the 513th doubles the table. At least half the slots thus stay free,
        // which is what ends the probing loop below.
        if (2 * (used_ + 1) > slots_.size()) Grow();
        // The mask stands in for a remainder and wraps the index at the end; it works only because
        // the size is a power of two.
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == hash) return false;
            if (slots_[i] == 0) {
                slots_[i] = hash;
                ++used_;
                return true;
            }
        }
    }

private:
    void Grow() {
        std::vector<uint64_t> old(std::max<size_t>(1024, slots_.size() * 2), 0);
        // After the swap `old` holds the previous slots and slots_ the larger zeroed table. The
        // hashes must be inserted anew, because their slots depend on the size.
        old.swap(slots_);
        // Insert counts the hashes again. The old table was at most half full, so these inserts
        // cannot set off another Grow.
        used_ = 0;
        for (const uint64_t hash : old)
            if (hash != 0) Insert(hash);
    }
    std::vector<uint64_t> slots_;
    size_t used_ = 0;
};

// The pictures' file names of one pass, "{file}_{date}_{time}.jpg", each
// kept unique as the program keeps them.
class Names {
public:
    // The view points into name_ and holds only until the next Claim. A file IMG1 taken on
    // 2024-06-21 at 08:00:01 becomes "IMG1_2024-06-21_080001.jpg".
    std::string_view Claim(const uint8_t* r) {
        char file[16];
        name_.assign(Name(r + 16, file));
        // Path separators and control characters would break the name as a file name, so each
        // becomes an underscore.
        for (char& c : name_)
            if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) c = '_';
        // A template whose digits are overwritten in place at fixed positions: year at 1, month at
        // 6, day at 9 and the time from 12.
        char tail[] = "_2000-00-00_000000.jpg";
        const int yy = r[34];
        Two(tail + 1, yy < 80 ? 20 : 19);
        Two(tail + 3, yy % 100);
        Two(tail + 6, r[33]);
        Two(tail + 9, r[32]);
        Two(tail + 12, r[35]);
        Two(tail + 14, r[36]);
        Two(tail + 16, r[37]);
        name_.append(tail, sizeof tail - 1);
        // The suffix goes in front of the four characters of ".jpg", giving
        // "IMG1_2024-06-21_080001_2.jpg".
        if (!names_.Insert(std::hash<std::string_view>{}(name_)))
            name_.insert(name_.size() - 4, "_2");  // the bench's names never repeat twice
        return name_;
    }

private:
    NameHashes names_;
    std::string name_;
};

// Positions in record order, cut into lines wherever time runs backwards. `starts` holds ascending
// indexes into `points`, and 0 is not among them, since a cut needs an earlier timed point.
struct Track {
    std::vector<Point> points;
    std::vector<size_t> starts;  // where the lines after the first begin
    std::optional<size_t> lastTimed;

    void Add(const Point& p) {
        if (p.hasTime) {
            // The fixed-width ISO text sorts as time does, so comparing bytes is enough. Untimed
            // points join the current line and are passed over in the comparison: 10:00, no time,
            // 09:00 starts a new line at index 2. Equal times do not cut.
            if (lastTimed && std::memcmp(p.time, points[*lastTimed].time, 20) < 0)
                starts.push_back(points.size());
            lastTimed = points.size();
        }
        points.push_back(p);
    }
    // The lines of two points or more as [begin, end), and whether every
    // point of them has a height.
    std::vector<std::pair<size_t, size_t>> MapLines(bool& withHeight) const {
        std::vector<std::pair<size_t, size_t>> lines;
        withHeight = true;
        // There is one more line than there are starts. Five points with starts 1 and 3 give
        // [0,1), [1,3) and [3,5); the first has a single point and is left out, and its height
        // does not count towards withHeight.
        for (size_t k = 0; k <= starts.size(); ++k) {
            const size_t begin = k == 0 ? 0 : starts[k - 1];
            const size_t end = k == starts.size() ? points.size() : starts[k];
            if (end - begin < 2) continue;
            for (size_t i = begin; i < end; ++i)
                withHeight = withHeight && std::isfinite(points[i].altitude);
            lines.emplace_back(begin, end);
        }
        return lines;
    }
};

// Takes the positions of all records, not just of pictures, so the track also runs through the
// other entries.
Track ReadTrack(const QByteArray& image) {
    Track track;
    ForEachRecord(image, [&](int32_t, const uint8_t* r) {
        if (Usable(F32(r + 38), F32(r + 42))) track.Add(PointOf(r));
    });
    return track;
}

// Goes on inside a tag the caller has opened as "<wpt " or "<trkpt " and ends that tag; the caller
// writes the closing one.
void GpxPoint(Writer& w, const Point& p, std::string_view indent) {
    w << "lat=\"";
    w.Real(p.north) << "\" lon=\"";
    // GPX longitudes stop short of 180, so the meridian is written as -180.
    w.Real(p.east == 180.0f ? -180.0 : p.east) << "\">\n";
    if (std::isfinite(p.altitude)) w << indent << "<ele>", w.Real(p.altitude) << "</ele>\n";
    if (p.hasTime) w << indent << "<time>" << std::string_view(p.time, 20) << "</time>\n";
}

// Elements come in the order the GPX schema sets: metadata, waypoints, then the track. The track
// is read first because the bounds in the metadata need all its points.
void Gpx(const QByteArray& image, const char* creator, const char* madeAt, Writer& w) {
    const Track track = ReadTrack(image);
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"";
    w.Xml(creator) << "\">\n  <metadata>\n    <name>";
    char label[16];
    w.Xml(Name(reinterpret_cast<const uint8_t*>(image.constData()) + 512, label))
        << "</name>\n    <time>" << madeAt << "</time>\n";
    if (!track.points.empty()) {
        // The limits start inside out, so the first point replaces all four. Without points they
        // would stay reversed, hence the test above.
        double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
        for (const Point& p : track.points) {
            // The same turn of 180 into -180 as in GpxPoint, so that the bounds enclose the
            // longitudes as written: 179.5 and 180 give -180 to 179.5.
            const double lon = p.east == 180.0f ? -180.0 : p.east;
            minLat = std::min<double>(minLat, p.north), maxLat = std::max<double>(maxLat, p.north);
            minLon = std::min(minLon, lon), maxLon = std::max(maxLon, lon);
        }
        w << "    <bounds minlat=\"";
        w.Real(minLat) << "\" minlon=\"";
        w.Real(minLon) << "\" maxlat=\"";
        w.Real(maxLat) << "\" maxlon=\"";
        w.Real(maxLon) << "\"/>\n";
    }
    w << "  </metadata>\n";
    ForEachRecord(image, [&](int32_t n, const uint8_t* r) {
        if (!IsPicture(r) || !Usable(F32(r + 38), F32(r + 42))) return;
        w << "  <wpt ";
        GpxPoint(w, PointOf(r), "    ");
        char file[16];
        w << "    <name>";
        w.Xml(Name(r + 16, file)) << "</name>\n";
        std::string desc;
        if (const auto local = LocalTime(n)) desc = local->iso + " " + local->zone;
        const std::string place = PlaceText(Known(n));
        // Either half may be missing. With both it reads "2024-06-21T10:00:01+02:00 Europe/Berlin;
        // Berlin, Germany (DE)".
        if (!place.empty()) desc += (desc.empty() ? "" : "; ") + place;
        if (!desc.empty()) {
            w << "    <desc>";
            w.Xml(desc) << "</desc>\n";
        }
        w << "  </wpt>\n";
    });
    // Without points there is no <trk> at all, and the document is closed here.
    if (track.points.empty()) return void(w << "</gpx>\n");
    w << "  <trk>\n    <trkseg>\n";
    for (size_t i = 0, line = 0; i < track.points.size(); ++i) {
        // `line` is the next start not yet reached; as the starts ascend, one comparison per point
        // is enough. Segments of a single point are kept here, unlike in MapLines.
        if (line < track.starts.size() && track.starts[line] == i)
            w << "    </trkseg>\n    <trkseg>\n", ++line;
        w << "      <trkpt ";
        GpxPoint(w, track.points[i], "        ");
        w << "      </trkpt>\n";
    }
    w << "    </trkseg>\n  </trk>\n</gpx>\n";
}

// Hands `each` the pictures with a usable position, together with their unique names. The name is
// good only during the call, as the next picture overwrites it.
template <typename Each>
void ForEachMappedPicture(const QByteArray& image, Each each) {
    Names names;
    ForEachRecord(image, [&](int32_t n, const uint8_t* r) {
        // Every picture claims its name, with a position or without.
        if (!IsPicture(r)) return;
        // Claiming before the position test keeps the numbering independent of it: if the first of
        // two pictures with the same name has no position, the second is still called "_2".
        const std::string_view name = names.Claim(r);
        if (Usable(F32(r + 38), F32(r + 42))) each(n, r, name);
    });
}

void Kml(const QByteArray& image, Writer& w) {
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
         "  <Document>\n    <name>";
    char label[16];
    w.Xml(Name(reinterpret_cast<const uint8_t*>(image.constData()) + 512, label)) << "</name>\n";
    Track track;
    ForEachRecord(image, [&](int32_t, const uint8_t* r) {
        if (Usable(F32(r + 38), F32(r + 42))) track.Add(PointOf(r));
    });
    ForEachMappedPicture(image, [&](int32_t n, const uint8_t* r, std::string_view picture) {
        const Point p = PointOf(r);
        char file[16];
        w << "    <Placemark>\n      <name>";
        w.Xml(Name(r + 16, file)) << "</name>\n";
        // The description is HTML inside XML, so the markup of the img tag is itself escaped.
        w << "      <description>&lt;img src=&quot;";
        w.Percent(picture) << "&quot; width=&quot;400&quot;/&gt;</description>\n";
        if (p.hasTime)
            w << "      <TimeStamp><when>" << std::string_view(p.time, 20)
              << "</when></TimeStamp>\n";
        const KnownLocalTime& known = Known(n);
        if (known.known || !known.place[2].empty()) {
            w << "      <ExtendedData>\n";
            if (known.known)
                w << "        <Data name=\"local_time\"><value>" << known.iso
                  << "</value></Data>\n        <Data name=\"zone\"><value>" << known.zone
                  << "</value></Data>\n";
            for (int i = 0; i < 4; ++i) {
                if (known.place[i].empty()) continue;
                w << "        <Data name=\"" << kPlaceKeys[i] << "\"><value>";
                w.Xml(known.place[i]) << "</value></Data>\n";
            }
            w << "      </ExtendedData>\n";
        }
        w << "      <Point><coordinates>";
        // A single point decides on its height alone, while the lines further down share one
        // answer, so that their coordinates all have the same number of parts.
        w.LonLat(p, std::isfinite(p.altitude));
        w << "</coordinates></Point>\n    </Placemark>\n";
    });
    bool withHeight = true;
    const auto lines = track.MapLines(withHeight);
    if (!lines.empty()) {
        w << "    <Placemark>\n      <name>Track</name>\n      <MultiGeometry>\n";
        for (const auto& [begin, end] : lines) {
            w << "        <LineString>\n          <coordinates>\n";
            for (size_t i = begin; i < end; ++i) {
                w << "            ";
                w.LonLat(track.points[i], withHeight);
                w << "\n";
            }
            w << "          </coordinates>\n        </LineString>\n";
        }
        w << "      </MultiGeometry>\n    </Placemark>\n";
    }
    w << "  </Document>\n</kml>\n";
}

void GeoJson(const QByteArray& image, Writer& w) {
    w << "{\"type\":\"FeatureCollection\",\"features\":[\n";
    Track track;
    ForEachRecord(image, [&](int32_t, const uint8_t* r) {
        if (Usable(F32(r + 38), F32(r + 42))) track.Add(PointOf(r));
    });
    // The comma goes in front of each feature but the first. The track at the end uses the same
    // flag, so a card with a track but no mapped picture gets no stray comma.
    bool first = true;
    ForEachMappedPicture(image, [&](int32_t n, const uint8_t* r, std::string_view picture) {
        const Point p = PointOf(r);
        char file[16];
        w << (first ? "" : ",\n")
          << "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
        first = false;
        w.LonLat(p, std::isfinite(p.altitude));
        w << "]},\"properties\":{\"name\":\"" << Name(r + 16, file) << "\"";
        if (p.hasTime) w << ",\"time\":\"" << std::string_view(p.time, 20) << "\"";
        if (const auto local = LocalTime(n))
            w << ",\"local_time\":\"" << local->iso << "\",\"zone\":\"" << local->zone << "\"";
        const KnownLocalTime& known = Known(n);
        // All four keys appear in each feature, with null for an unknown part, whereas KML leaves
        // such parts out.
        for (int i = 0; i < 4; ++i) {
            w << ",\"" << kPlaceKeys[i] << "\":";
            if (known.place[i].empty())
                w << "null";
            else
                w.Json(known.place[i]);
        }
        w << ",\"picture\":\"" << picture << "\"}}";
    });
    bool withHeight = true;
    const auto lines = track.MapLines(withHeight);
    if (!lines.empty()) {
        w << (first ? "" : ",\n")
          << "{\"type\":\"Feature\",\"geometry\":{\"type\":\"MultiLineString\","
             "\"coordinates\":[";
        // One array per line, and in it one array per point; the commas go in front of all but the
        // first at both levels.
        for (size_t k = 0; k < lines.size(); ++k) {
            w << (k == 0 ? "[" : ",[");
            for (size_t i = lines[k].first; i < lines[k].second; ++i) {
                w << (i == lines[k].first ? "[" : ",[");
                w.LonLat(track.points[i], withHeight);
                w << "]";
            }
            w << "]";
        }
        w << "]},\"properties\":{\"name\":\"Track\"}}";
    }
    w << "\n]}\n";
}

// The reference of a coordinate as the GPS tags give it: a value that rounds
// to zero in units of 1/10000 second has no side.
char Side(double value, char positive, char negative) {
    // -0.00000001 degrees is 0.36 units and rounds to 0, so it gets the positive letter;
    // -0.00000002 is 0.72, rounds to 1 and gets the negative one.
    return value < 0 && std::llround(std::fabs(value) * 36000000.0) != 0 ? negative : positive;
}

void Csv(const QByteArray& image, Writer& w) {
    w << "SourceFile,GPSLatitude,GPSLatitudeRef,GPSLongitude,GPSLongitudeRef,GPSAltitude,"
         "GPSAltitudeRef,GPSDateStamp,GPSTimeStamp,DateTimeOriginal,OffsetTimeOriginal,"
         "XMP-photoshop:City,XMP-photoshop:State,XMP-photoshop:Country,XMP-iptcCore:CountryCode\n";
    ForEachMappedPicture(image, [&](int32_t n, const uint8_t* r, std::string_view picture) {
        const double north = F32(r + 38), east = F32(r + 42), altitude = F32(r + 46);
        w << picture << ",";
        // Three characters without a terminating zero, so the length is given when it is written.
        const char latRef[] = {',', Side(north, 'N', 'S'), ','};
        const char lonRef[] = {',', Side(east, 'E', 'W'), ','};
        w.Real(north) << std::string_view(latRef, 3);
        w.Real(east) << std::string_view(lonRef, 3);
        if (std::isfinite(altitude) && std::fabs(altitude) * 100.0 < 4294967295.0) {
            // The side is decided on rounded hundredths, as for the coordinates: -0.004 rounds to
            // 0 and counts as above sea level.
            w.Real(altitude) << (altitude < 0 && std::llround(-altitude * 100.0) != 0
                                     ? ",Below Sea Level,"
                                     : ",Above Sea Level,");
        } else {
            // Leaves the altitude and its reference empty but keeps both commas, so the later
            // columns stay in place.
            w << ",,";
        }
        const Point p = PointOf(r);  // the bench's dates and times are all valid
        // Date and time columns in one piece, with the comma between them at index 10. A point
        // without a time leaves the zeros standing.
        char stamp[] = "0000:00:00,00:00:00";
        if (p.hasTime) {
            std::memcpy(stamp, p.time, 10);
            stamp[4] = stamp[7] = ':';
            std::memcpy(stamp + 11, p.time + 11, 8);
        }
        w << std::string_view(stamp, sizeof stamp - 1);
        if (const auto local = LocalTime(n)) {
            // "yyyy:MM:dd HH:mm:ss" of the local ISO text.
            std::string text = local->iso.substr(0, 19);
            text[4] = text[7] = ':';
            text[10] = ' ';
            w << "," << text << "," << local->offset;
        } else {
            w << ",,";
        }
        // The parts are stored in the order of the last four header columns. An empty one still
        // writes its comma.
        for (const std::string& part : Known(n).place) w << ",", w.CsvField(part);
        w << "\n";
    });
}

}  // namespace

// `locals` must hold an element for each record number of `image`, as the lookups index it by
// number less one. `out` is emptied first, so the same string can serve for document after
// document.
void FormatDocumentPlainly(const QByteArray& image, const std::vector<KnownLocalTime>& locals,
                           PlainDocumentKind kind, const char* creator, const char* madeAt,
                           std::string& out) {
    // Has to come before the formatters run, since they reach the local times and places through
    // this pointer and not through a parameter.
    knownTimes = &locals;
    out.clear();
    Writer w(out);
    switch (kind) {
        case PlainDocumentKind::Gpx:
            return Gpx(image, creator, madeAt, w);
        case PlainDocumentKind::Kml:
            return Kml(image, w);
        case PlainDocumentKind::GeoJson:
            return GeoJson(image, w);
        case PlainDocumentKind::Csv:
            return Csv(image, w);
    }
}

}  // namespace gpscard::bench
