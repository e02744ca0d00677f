#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace gpscard::bench {

// The local time of an entry as the documents and listings write it, and
// the place where it was taken, found before any timing starts and handed
// to the floors as answers: the floors then format them and do nothing to
// find them. What finding the local time costs has lines of its own (zone
// lookups beside geo-tz, the conversion beside a plain QTimeZone one), so
// the floors stay below the program by that much and by the place lookups.
struct KnownLocalTime {
    bool known = false;
    std::string iso;     // "2024-06-21T10:00:01+02:00"
    std::string zone;    // "Europe/Berlin"
    std::string offset;  // "+02:00"
    // The place's parts in UTF-8, empty where unknown: city, region,
    // country, country code.
    std::string place[4];
    // The listing's place fields, escaped: "city":"..",...,"country_code":..
    std::string placeJson;
};

// Entry n's (from 1) at [n - 1], for every entry of the card's tables.
std::vector<KnownLocalTime> KnownLocalTimes(const QByteArray& tables);

}  // namespace gpscard::bench
