/*
 * Turns one entry of the card's table into a line of a listing, either as TSV fields or as a JSON
 * object added to the caller's buffer. EntryStatus judges the entry first, and its code is then
 * handed to EntryRow or AppendEntryJson as ready text. The JSON goes straight into the buffer
 * through a small writer; values with a writer of their own are appended right after their key, so
 * the order of the calls is the order of the output.
 */
#include "cli/entry_fields.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "card/card_reader.h"
#include "cli/picture_naming.h"
#include "documents/track_documents.h"
#include "geo/gps_tags.h"
#include "geo/local_time.h"
#include "geo/name_pattern.h"
#include "platform/core/ansi.h"
#include "platform/core/json_line.h"
#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"

namespace gpscard::cli {

namespace {

// The numbers stay in stored order and are not padded: 21, 6 and 26 give "21/6/26". The JSON has
// them too, as date_bytes, beside a date in year-first order.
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

// The first test that applies decides, so a picture with bad sectors and no position is reported
// for its sectors. The two flags come first because such an entry has no fields worth judging.
QString EntryStatus(const TocEntry& entry, bool pastEnd, bool unreadable, SectorSource& source) {
    if (pastEnd) return kStatusBeyondEnd;
    if (unreadable) return kStatusEntryUnreadable;
    if (IsPictureEntry(entry)) {
        PictureExtent extent;
        try {
            // Throws when the sector numbers can't be used; caught here, so one bad entry becomes
            // a status and doesn't end the listing.
            extent = PictureExtentOf(entry);
        } catch (const PlatformError&) {
            return kStatusBadExtent;
        }
        // Only the two ends are asked for, so no picture is read. With sectors 100 to 163 and a
        // source that ends after 150, nothing is held of 163 and the status is sectors_outside. An
        // extent whose first sector lies after its last has nothing to check.
        if (extent.firstSector <= extent.lastSector &&
            (source.BytesHeld(extent.firstSector) == 0 || source.BytesHeld(extent.lastSector) == 0))
            return kStatusSectorsOutside;
    }
    if (!IsInitFolder(entry.FolderName) && !EntryHasPosition(entry)) return kStatusNoPosition;
    return kStatusOk;
}

// These names and the fields of EntryRow must stay in the same order and number, as nothing else
// ties them together.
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

namespace {

// Writes the JSON of one listing line by hand, in the order and with the
// texts that JsonLine would give them.
class JsonFields {
public:
    // Opens the object at once; Done must be called to close it. The buffer is shared with the
    // caller, who may append to it between calls.
    explicit JsonFields(std::string& out) : out_(out) { out_ += '{'; }
    // Writes the comma, the key and the colon; exactly one value must follow before the next key.
    // The key is not escaped, so it must hold no quotes, backslashes or control characters.
    JsonFields& Key(std::string_view key) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += key;
        out_ += "\":";
        return *this;
    }
    JsonFields& Int(std::string_view key, int64_t value) {
        Key(key);
        char digits[kNumberTextCapacity];
        out_.append(digits, WriteInt(digits, value));
        return *this;
    }
    JsonFields& Real(std::string_view key, double value) {
        Key(key);
        // JSON has no way to write NaN or infinity as a number.
        if (!std::isfinite(value)) {
            out_ += "null";
            return *this;
        }
        char digits[kStoredRealCapacity];
        out_.append(digits, WriteStoredReal(digits, value));
        return *this;
    }
    // Digits and separators, which need no escaping.
    JsonFields& Plain(std::string_view key, const char* begin, const char* end) {
        Key(key);
        out_ += '"';
        out_.append(begin, end);
        out_ += '"';
        return *this;
    }
    void Done() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

// DateText's and ClockText's texts, written in place.
char* WriteDateBytesText(char* at, const std::array<int, 3>& date) {
    // The bytes hold day, month and year, and are written in reverse: day 21 and month 6 end the
    // text with "-06-21".
    at = WriteInt(at, StoredYear(date[2]));
    *at++ = '-';
    at = WriteTwoDigitsWhenSmall(at, date[1]);
    *at++ = '-';
    return WriteTwoDigitsWhenSmall(at, date[0]);
}

char* WriteClockText(char* at, const TocEntry& entry) {
    at = WriteTwoDigitsWhenSmall(at, entry.Hour);
    *at++ = ':';
    at = WriteTwoDigitsWhenSmall(at, entry.Minute);
    *at++ = ':';
    return WriteTwoDigitsWhenSmall(at, entry.Second);
}

}  // namespace

void AppendEntryJson(std::string& out, int32_t n, const TocEntry& entry, const QString& status,
                     const PlaceNames& place) {
    const auto& date = entry.DateBytes;
    JsonFields line(out);
    line.Int("n", n).Key("folder");
    AppendJsonAnsi(out, entry.FolderName);
    line.Key("file");
    AppendJsonAnsi(out, entry.FileName);
    line.Key("date_bytes");
    // Room for three numbers with their separators. The buffer serves date_bytes, date and time in
    // turn, each copied to `out` before the next one overwrites it.
    char text[3 * kNumberTextCapacity];
    char* end = WriteInt(text, date[0]);
    *end++ = ',';
    end = WriteInt(end, date[1]);
    *end++ = ',';
    end = WriteInt(end, date[2]);
    out += '[';
    out.append(text, end);
    out += ']';
    // The last argument fills the buffer and gives the end of the text; it is evaluated before
    // Plain starts to read.
    line.Plain("date", text, WriteDateBytesText(text, date));
    line.Plain("time", text, WriteClockText(text, entry));
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(entry, std::nullopt)) {
        line.Key("local_time");
        // The length of "2026-06-21T09:41:01", with no closing zero; the offset is added after it.
        char digits[19];
        if (IsoLocalDigits(*local, digits)) {
            out += '"';
            out.append(digits, sizeof digits);
            for (const QChar c : local->offset) out += static_cast<char>(c.unicode());
            out += '"';
        } else {
            // Where the fixed 19 digits can't be used, the whole text is built as a string and
            // escaped.
            AppendJsonString(out, IsoLocalText(*local));
        }
        line.Key("zone");
        AppendJsonString(out, local->zone);
    } else {
        // Without a local time both keys are still written, so each line has the same keys.
        line.Key("local_time");
        out += "null";
        line.Key("zone");
        out += "null";
    }
    for (const auto& [key, value] : PlaceParts(place)) {
        line.Key(key);
        if (value->isEmpty())
            out += "null";
        else
            AppendJsonString(out, *value);
    }
    line.Real("latitude", entry.North)
        .Real("longitude", entry.East)
        .Real("altitude", entry.Altitude)
        .Int("start_sector", entry.StartSector)
        .Int("end_sector", entry.EndSector)
        .Int("end_segment_bytes", entry.EndSegmentBytes)
        .Key("status");
    AppendJsonString(out, status);
    // Closes the object without a line break.
    line.Done();
}

}  // namespace gpscard::cli
