#include "documents/document_out.h"

#include <algorithm>
#include <charconv>

#include "geo/geo_text.h"
#include "platform/core/ansi.h"
#include "platform/core/json_line.h"
#include "platform/core/number_text.h"

namespace gpscard {

namespace {

constexpr size_t kBlockBytes = size_t{1} << 18;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Leap years from 1 to `year`.
int64_t LeapYearsUpTo(int year) { return year / 4 - year / 100 + year / 400; }

// Days from 1980-01-01 to the first of `month` in `year`.
int64_t DaysBefore(int year, int month) {
    int64_t days = int64_t{365} * (year - 1980) + LeapYearsUpTo(year - 1) - LeapYearsUpTo(1979);
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days;
}

}  // namespace

DocumentOut::DocumentOut(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBlockBytes); }

DocumentOut& DocumentOut::operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kBlockBytes) Spill();
    return *this;
}

DocumentOut& DocumentOut::operator<<(const QByteArray& text) {
    return *this << std::string_view(text.constData(), static_cast<size_t>(text.size()));
}

DocumentOut& DocumentOut::operator<<(char c) { return *this << std::string_view(&c, 1); }

void DocumentOut::Real(double value) {
    char text[kStoredRealCapacity];
    *this << std::string_view(text, static_cast<size_t>(WriteStoredReal(text, value) - text));
}

void DocumentOut::UtcTime(uint32_t seconds) {
    int64_t days = seconds / 86400;
    const int daySeconds = static_cast<int>(seconds % 86400);
    int year = 1980;
    for (int length = 366; days >= length; length = IsLeapYear(year) ? 366 : 365) {
        days -= length;
        ++year;
    }
    int month = 1;
    while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
    char text[20];
    char* end = WriteDate(text, year, month, static_cast<int>(days) + 1, '-');
    *end++ = 'T';
    end = WriteClock(end, daySeconds / 3600, daySeconds / 60 % 60, daySeconds % 60);
    *end = 'Z';
    *this << std::string_view(text, sizeof text);
}

void DocumentOut::Text(QStringView text) {
    if (IsAscii(text)) {
        for (const QChar c : text) buffer_ += static_cast<char>(c.unicode());
        if (buffer_.size() >= kBlockBytes) Spill();
    } else {
        *this << text.toUtf8();
    }
}

void DocumentOut::JsonText(QStringView text) {
    AppendJsonString(buffer_, text);
    if (buffer_.size() >= kBlockBytes) Spill();
}

bool DocumentOut::Finish() {
    Spill();
    return !failed_;
}

void DocumentOut::Spill() {
    if (!failed_ && !buffer_.empty() && !sink_(buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
}

std::optional<uint32_t> EntryUtcSeconds(const TocEntry& entry) {
    const auto [day, month, yy] = entry.DateBytes;
    if (yy < 0 || yy > 99 || month < 1 || month > 12) return std::nullopt;
    const int year = StoredYear(yy);
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (entry.Hour < 0 || entry.Hour > 23 || entry.Minute < 0 || entry.Minute > 59 ||
        entry.Second < 0 || entry.Second > 59)
        return std::nullopt;
    const int64_t days = DaysBefore(year, month) + day - 1;
    return static_cast<uint32_t>(days * 86400 + entry.Hour * 3600 + entry.Minute * 60 +
                                 entry.Second);
}

HeldPoint HoldPoint(const TocEntry& entry) {
    return {static_cast<float>(entry.North), static_cast<float>(entry.East),
            static_cast<float>(entry.Altitude),
            EntryUtcSeconds(entry).value_or(HeldPoint::kNoTime)};
}

void HeldTrack::Add(const TocEntry& entry) {
    const HeldPoint point = HoldPoint(entry);
    if (point.time != HeldPoint::kNoTime) {
        if (lastTime_ != HeldPoint::kNoTime && point.time < lastTime_ && !points_.empty())
            lineStarts_.push_back(static_cast<uint32_t>(points_.size()));
        lastTime_ = point.time;
    }
    points_.push_back(point);
}

bool HeldTrack::StartsLine(size_t i) const {
    return std::binary_search(lineStarts_.begin(), lineStarts_.end(), i);
}

std::vector<HeldTrack::Line> HeldTrack::Lines() const {
    std::vector<Line> lines;
    if (points_.empty()) return lines;
    size_t begin = 0;
    for (const uint32_t start : lineStarts_) {
        lines.push_back({begin, start});
        begin = start;
    }
    lines.push_back({begin, points_.size()});
    return lines;
}

}  // namespace gpscard
