#pragma once

#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_layout.h"

namespace gpscard {

// Where a document goes while it is written: its bytes are gathered in one
// buffer of a fixed size and handed on whenever it fills, so a document of
// any length takes no more memory than that.
class DocumentOut {
public:
    // Takes one block of the document; false when it could not be kept.
    using Sink = std::function<bool(const char* data, size_t size)>;
    explicit DocumentOut(Sink sink);

    DocumentOut& operator<<(std::string_view text);
    DocumentOut& operator<<(const char* text) { return *this << std::string_view(text); }
    DocumentOut& operator<<(const QByteArray& text);
    DocumentOut& operator<<(char c);
    // The shortest text that reads back as the stored single-precision value.
    void Real(double value);
    // "2024-03-05T23:30:07Z" of seconds counted as EntryUtcSeconds counts them.
    void UtcTime(uint32_t seconds);
    // The text in UTF-8, and the text as a JSON string literal, written
    // straight into the document.
    void Text(QStringView text);
    void JsonText(QStringView text);

    // Hands on what is left; false when any block could not be kept.
    bool Finish();

private:
    void Spill();

    Sink sink_;
    std::string buffer_;
    bool failed_ = false;
};

// Seconds from 1980-01-01T00:00:00Z to the entry's stored date and time
// (years below 80 are 20xx, as everywhere); none when either is impossible.
std::optional<uint32_t> EntryUtcSeconds(const TocEntry& entry);

// A point of the track as a document holds it until the track is written:
// the stored reals and the time, 16 bytes.
struct HeldPoint {
    static constexpr uint32_t kNoTime = UINT32_MAX;
    float north = 0, east = 0, altitude = 0;
    uint32_t time = kNoTime;
};
static_assert(sizeof(HeldPoint) == 16);

HeldPoint HoldPoint(const TocEntry& entry);

// The track's points in card order, and where a new line starts: at every
// point whose time lies before the last time seen (points without a time
// neither start a line nor end one).
class HeldTrack {
public:
    void Add(const TocEntry& entry);
    const std::vector<HeldPoint>& Points() const { return points_; }
    // Whether a new line starts at point i (false for the first point).
    bool StartsLine(size_t i) const;
    // The lines as ranges [begin, end) of Points().
    struct Line {
        size_t begin, end;
    };
    std::vector<Line> Lines() const;

private:
    std::vector<HeldPoint> points_;
    std::vector<uint32_t> lineStarts_;  // indexes of the points that start a line, after 0
    uint32_t lastTime_ = HeldPoint::kNoTime;
};

}  // namespace gpscard
