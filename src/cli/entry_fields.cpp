#include "cli/entry_fields.h"

#include <cstdio>

#include "card/card_reader.h"
#include "cli/picture_naming.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"
#include "platform/core/ansi.h"
#include "platform/core/json_line.h"
#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"

namespace gpscard::cli {

namespace {

QByteArray DateBytesText(const std::array<int, 3>& date) {
    return IntToStr(date[0]) + '/' + IntToStr(date[1]) + '/' + IntToStr(date[2]);
}

QString ClockText(const TocEntry& entry) {
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", entry.Hour, entry.Minute, entry.Second);
    return QString::fromLatin1(text, n);
}

}  // namespace

QString EntryStatus(const TocEntry& entry, bool pastEnd, bool unreadable, SectorSource& source) {
    if (pastEnd) return kStatusBeyondEnd;
    if (unreadable) return kStatusEntryUnreadable;
    if (IsPictureEntry(entry)) {
        PictureExtent extent;
        try {
            extent = PictureExtentOf(entry);
        } catch (const PlatformError&) {
            return kStatusBadExtent;
        }
        if (extent.firstSector <= extent.lastSector &&
            (source.BytesHeld(extent.firstSector) == 0 || source.BytesHeld(extent.lastSector) == 0))
            return kStatusSectorsOutside;
    }
    if (!IsInitFolder(entry.FolderName) && !EntryHasPosition(entry)) return kStatusNoPosition;
    return kStatusOk;
}

QList<QByteArray> EntryHeader() {
    return {"n",
            "folder",
            "file",
            "date",
            "time",
            "latitude",
            "longitude",
            "altitude",
            "start_sector",
            "end_sector",
            "end_segment_bytes",
            "status"};
}

QList<QByteArray> EntryRow(int32_t n, const TocEntry& entry, const QString& status) {
    return {IntToStr(n),
            FromAnsi(entry.FolderName).toUtf8(),
            FromAnsi(entry.FileName).toUtf8(),
            DateBytesText(entry.DateBytes),
            ClockText(entry).toLatin1(),
            StoredRealText(entry.North),
            StoredRealText(entry.East),
            StoredRealText(entry.Altitude),
            IntToStr(entry.StartSector),
            IntToStr(entry.EndSector),
            IntToStr(entry.EndSegmentBytes),
            status.toLatin1()};
}

void PlaceJson(JsonLine& line, const PlaceNames& place) {
    const auto text = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            line.Null(key);
        else
            line.Text(key, value);
    };
    text("city", place.city);
    text("region", place.region);
    text("country", place.country);
    text("country_code", place.countryCode);
}

QByteArray EntryJson(int32_t n, const TocEntry& entry, const QString& status,
                     const PlaceNames& place) {
    const auto& date = entry.DateBytes;
    JsonLine line;
    line.Int("n", n)
        .Text("folder", FromAnsi(entry.FolderName))
        .Text("file", FromAnsi(entry.FileName))
        .Ints("date_bytes", {date[0], date[1], date[2]})
        .Text("date", DateText(date))
        .Text("time", ClockText(entry));
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(entry, std::nullopt))
        line.Text("local_time", IsoLocalText(*local)).Text("zone", local->zone);
    else
        line.Null("local_time").Null("zone");
    PlaceJson(line, place);
    return line.StoredReal("latitude", entry.North)
        .StoredReal("longitude", entry.East)
        .StoredReal("altitude", entry.Altitude)
        .Int("start_sector", entry.StartSector)
        .Int("end_sector", entry.EndSector)
        .Int("end_segment_bytes", entry.EndSegmentBytes)
        .Text("status", status)
        .Done();
}

}  // namespace gpscard::cli
