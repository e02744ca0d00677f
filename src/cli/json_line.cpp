/*
 * Builds a JSON object by appending to one byte buffer that starts as "{". Each value method
 * writes its key through Key, then the value, and returns the object for chaining; Done adds the
 * closing brace. Int("n", 5).Ints("d", {1, 2}).Done() gives {"n":5,"d":[1,2]}.
 */
#include "cli/json_line.h"

#include <charconv>
#include <cmath>

#include "geo/geo_text.h"

namespace gpscard::cli {
namespace {

void AppendInt(QByteArray& out, int64_t value) {
    // The longest value takes 20 characters with its sign, so the conversion can't run out of
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

}  // namespace

void JsonLine::Key(const char* key) {
    // The opening brace alone is one byte; anything longer already holds a member.
    if (bytes_.size() > 1) bytes_ += ',';
    bytes_ += '"';
    bytes_ += key;
    bytes_ += "\":";
}

JsonLine& JsonLine::Int(const char* key, int64_t value) {
    Key(key);
    AppendInt(bytes_, value);
    return *this;
}

JsonLine& JsonLine::Real(const char* key, double value) {
    Key(key);
    if (!std::isfinite(value)) {
        bytes_ += "null";
        return *this;
    }
    // The shortest text that reads back as the same double.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    bytes_.append(digits, end - digits);
    return *this;
}

JsonLine& JsonLine::Text(const char* key, const QString& value) {
    Key(key);
    bytes_ += JsonString(value);
    return *this;
}

JsonLine& JsonLine::Ints(const char* key, std::initializer_list<int64_t> values) {
    Key(key);
    bytes_ += '[';
    bool first = true;
    for (const int64_t value : values) {
        if (!first) bytes_ += ',';
        first = false;
        AppendInt(bytes_, value);
    }
    bytes_ += ']';
    return *this;
}

// Call it once, last: a second call would add another brace.
QByteArray JsonLine::Done() {
    bytes_ += '}';
    return bytes_;
}

}  // namespace gpscard::cli
