/*
 * Writes one JSON object per record, each on its own line, straight from the record's bytes. The
 * lambda given to ForEachRecord adds the members in a set order through small helpers that append
 * to the same string. Local time and place come ready made from `locals`, which needs an element
 * for each record, as it is indexed by record number less one. Nothing empties `out`: the lines
 * follow what it already holds.
 */
#include "plain_list_json.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "image_records.h"

namespace gpscard::bench {
namespace {

void Int(std::string& out, int64_t value) {
    char text[24];
    out.append(text, static_cast<size_t>(std::to_chars(text, text + 24, value).ptr - text));
}

// JSON has no NaN or infinity, so these become null. The value is cut to float so that to_chars
// finds the shortest digits for a float: 0.1 rather than 0.10000000149011612.
void Real(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[64];
    out.append(text, static_cast<size_t>(std::to_chars(text, text + 64, static_cast<float>(value),
                                                       std::chars_format::fixed)
                                             .ptr -
                                         text));
}

// At least two digits, as %02d writes a byte.
void Two(std::string& out, int value) {
    if (value < 10) out += '0';
    Int(out, value);
}

// A 16-byte name without its zero bytes, escaped as JSON wants it.
void Name(std::string& out, const uint8_t* field) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (int i = 0; i < 16; ++i) {
        const uint8_t c = field[i];
        if (c == 0) continue;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Exactly 0/0 counts as no position, while 0 north with 10 east passes.
bool Usable(double north, double east) {
    return std::isfinite(north) && std::isfinite(east) && std::fabs(north) <= 90 &&
           std::fabs(east) <= 180 && !(north == 0 && east == 0);
}

}  // namespace

void FormatListJsonPlainly(const QByteArray& tables, int64_t sourceBytes,
                           const std::vector<KnownLocalTime>& locals, std::string& out) {
    ForEachRecord(tables, [&](int32_t n, const uint8_t* r) {
        out += "{\"n\":";
        Int(out, n);
        out += ",\"folder\":";
        Name(out, r);
        out += ",\"file\":";
        Name(out, r + 16);
        out += ",\"date_bytes\":[";
        Int(out, r[32]);
        out += ',';
        Int(out, r[33]);
        out += ',';
        Int(out, r[34]);
        out += "],\"date\":\"";
        // The year byte turns over at 80: 79 gives 2079 and 80 gives 1980.
        Int(out, r[34] < 80 ? 2000 + r[34] : 1900 + r[34]);
        out += '-';
        Two(out, r[33]);
        out += '-';
        Two(out, r[32]);
        out += "\",\"time\":\"";
        Two(out, r[35]);
        out += ':';
        Two(out, r[36]);
        out += ':';
        Two(out, r[37]);
        const KnownLocalTime& local = locals[static_cast<size_t>(n - 1)];
        // The time's string is still open here; both branches begin with its closing quote.
        if (local.known) {
            out += "\",\"local_time\":\"";
            out += local.iso;
            out += "\",\"zone\":\"";
            out += local.zone;
            out += "\",";
        } else {
            out += "\",\"local_time\":null,\"zone\":null,";
        }
        // Goes in as it stands, so it must hold whole members with their keys and no comma at
        // either end.
        out += local.placeJson;
        out += ",\"latitude\":";
        const double north = F32(r + 38), east = F32(r + 42);
        Real(out, north);
        out += ",\"longitude\":";
        Real(out, east);
        out += ",\"altitude\":";
        Real(out, F32(r + 46));
        const int32_t start = I32(r + 50), end = I32(r + 54);
        out += ",\"start_sector\":";
        Int(out, start);
        out += ",\"end_sector\":";
        Int(out, end);
        out += ",\"end_segment_bytes\":";
        Int(out, I32(r + 58));
        // Stored sector k is sector k + 1 of the card, which the source
        // holds when it begins inside it.
        const bool picture = std::memcmp(r, "BILDER\0", 7) == 0;
        // Widened before the product, which would overflow 32 bits from sector 4194304 on. With a
        // source of 1024000 bytes, sector 1999 begins at 1023488 and is inside; sector 2000 is
        // outside.
        const bool outside =
            picture && (int64_t{start} * 512 >= sourceBytes || int64_t{end} * 512 >= sourceBytes);
        // The sectors are judged first, so a picture outside the source is reported as that even
        // when it has no position either.
        if (outside)
            out += ",\"status\":\"sectors_outside\"}\n";
        else if (std::memcmp(r, "INIT\0", 5) != 0 && !Usable(north, east))
            out += ",\"status\":\"no_position\"}\n";
        else
            out += ",\"status\":\"ok\"}\n";
    });
}

}  // namespace gpscard::bench
