#include "platform/core/json_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/ansi.h"
#include "platform/core/number_text.h"

namespace gpscard {
namespace {

void AppendInt(QByteArray& out, int64_t value) {
    char digits[kNumberTextCapacity];
    out.append(digits, WriteInt(digits, value) - digits);
}

template <typename Bytes>
void AppendJsonByte(Bytes& out, unsigned char byte) {
    static const char hex[] = "0123456789abcdef";
    if (byte == '"' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
    } else if (byte < 0x20) {
        out += "\\u00";
        out += hex[byte >> 4];
        out += hex[byte & 15];
    } else {
        out += static_cast<char>(byte);
    }
}

template <typename Bytes>
void AppendJson(Bytes& out, QStringView text) {
    out += '"';
    // Names and zones are ASCII nearly always: their UTF-16 units are their
    // UTF-8 bytes, with no conversion between.
    if (IsAscii(text)) {
        for (const QChar c : text) AppendJsonByte(out, static_cast<unsigned char>(c.unicode()));
    } else {
        for (const char c : text.toUtf8()) AppendJsonByte(out, static_cast<unsigned char>(c));
    }
    out += '"';
}

}  // namespace

QByteArray JsonString(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    AppendJson(out, text);
    return out;
}

void AppendJsonString(std::string& out, QStringView text) { AppendJson(out, text); }

void AppendJsonAnsi(std::string& out, const QByteArray& bytes) {
    // ASCII bytes are the same characters in CP1252 and UTF-8.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
        return AppendJson(out, FromAnsi(bytes));
    out += '"';
    for (const char c : bytes) AppendJsonByte(out, static_cast<unsigned char>(c));
    out += '"';
}

void JsonLine::Key(const char* key) {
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

JsonLine& JsonLine::Int(const QString& key, int64_t value) {
    if (bytes_.size() > 1) bytes_ += ',';
    bytes_ += JsonString(key);
    bytes_ += ':';
    AppendInt(bytes_, value);
    return *this;
}

JsonLine& JsonLine::IntOrNull(const char* key, std::optional<int64_t> value) {
    return value ? Int(key, *value) : Null(key);
}

JsonLine& JsonLine::Bool(const char* key, bool value) {
    Key(key);
    bytes_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::BoolOrNull(const char* key, std::optional<bool> value) {
    return value ? Bool(key, *value) : Null(key);
}

JsonLine& JsonLine::Null(const char* key) {
    Key(key);
    bytes_ += "null";
    return *this;
}

JsonLine& JsonLine::StoredReal(const char* key, double value) {
    if (!std::isfinite(value)) return Null(key);
    Key(key);
    char digits[kStoredRealCapacity];
    bytes_.append(digits, WriteStoredReal(digits, value) - digits);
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

JsonLine& JsonLine::Object(const char* key, JsonLine value) {
    Key(key);
    bytes_ += value.Done();
    return *this;
}

QByteArray JsonLine::Done() {
    bytes_ += '}';
    return bytes_;
}

}  // namespace gpscard
