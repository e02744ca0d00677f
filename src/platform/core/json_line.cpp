/*
 * Builds JSON text piece by piece in byte buffers. Each JsonLine method has the separator and key
 * written first, then the value, and returns the object for chaining; JsonArray does the same for
 * elements through Next. Nested objects and arrays are closed with Done and copied in as finished
 * text. The escaping is written as templates, so QByteArray and std::string output share it. Done
 * comes last, as it writes the closing bracket.
 */
#include "platform/core/json_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/core/ansi.h"
#include "platform/core/number_text.h"

namespace gpscard {
namespace {

// WriteInt returns the end of what it wrote, so the difference is the length and no terminator is
// needed.
void AppendInt(QByteArray& out, int64_t value) {
    char digits[kNumberTextCapacity];
    out.append(digits, WriteInt(digits, value) - digits);
}

// "\u00XX" for a control character (below 0x20, DEL, or a C1 control).
template <typename Bytes>
void AppendEscaped(Bytes& out, unsigned char code) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[code >> 4];
    out += hex[code & 15];
}

// Takes bytes that are UTF-8 already: those from 0x80 up pass unchanged as parts of a longer
// sequence, so CP1252 text must be converted before it comes here.
template <typename Bytes>
void AppendJsonByte(Bytes& out, unsigned char byte) {
    if (byte == '"' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7f) {
        AppendEscaped(out, byte);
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
        const QByteArray utf8 = text.toUtf8();
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            // A C1 control (U+0080 to U+009F: 0xC2 then 0x80 to 0x9F) is
            // escaped as the others are: a terminal would act on it.
            const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
            if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
                AppendEscaped(out, next);
                ++i;
                continue;
            }
            AppendJsonByte(out, byte);
        }
    }
    out += '"';
}

void AppendStoredReal(QByteArray& out, double value) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[kStoredRealCapacity];
    out.append(digits, WriteStoredReal(digits, value) - digits);
}

}  // namespace

QByteArray JsonString(const QString& text) {
    QByteArray out;
    // Room for the text and its quotes; escapes and longer UTF-8 sequences make it grow.
    out.reserve(text.size() + 2);
    AppendJson(out, text);
    return out;
}

void AppendJsonString(std::string& out, QStringView text) { AppendJson(out, text); }

// One byte from 0x80 up sends the whole text through Unicode, because its UTF-8 form differs:
// CP1252 0xE9 becomes C3 A9. Otherwise the bytes are escaped directly, with no string made
// between.
void AppendJsonAnsi(std::string& out, const QByteArray& bytes) {
    // ASCII bytes are the same characters in CP1252 and UTF-8.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
        return AppendJson(out, FromAnsi(bytes));
    out += '"';
    for (const char c : bytes) AppendJsonByte(out, static_cast<unsigned char>(c));
    out += '"';
}

// The key is copied without escaping, so it must hold no quote, backslash or control character.
// The comma depends on more than one byte being there, which leaves the opening brace out of
// account. A pending line break goes after the comma and is cleared, so it serves one key only.
// Repeated keys are not noticed.
void JsonLine::Key(const char* key) {
    if (bytes_.size() > 1) bytes_ += ',';
    if (std::exchange(newLine_, false)) bytes_ += '\n';
    bytes_ += '"';
    bytes_ += key;
    bytes_ += "\":";
}

JsonLine& JsonLine::Int(const char* key, int64_t value) {
    Key(key);
    AppendInt(bytes_, value);
    return *this;
}

// For keys made at run time: these are escaped by JsonString, so the separators are written here
// and not through Key, which would quote the key raw.
JsonLine& JsonLine::Int(const QString& key, int64_t value) {
    if (bytes_.size() > 1) bytes_ += ',';
    if (std::exchange(newLine_, false)) bytes_ += '\n';
    bytes_ += JsonString(key);
    bytes_ += ':';
    AppendInt(bytes_, value);
    return *this;
}

// The key appears in either case, so a reader finds the same members in every object built by the
// same calls.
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
    Key(key);
    AppendStoredReal(bytes_, value);
    return *this;
}

JsonLine& JsonLine::StoredRealOrNull(const char* key, std::optional<double> value) {
    return value ? StoredReal(key, *value) : Null(key);
}

JsonLine& JsonLine::Fixed(const char* key, double value, int decimals) {
    Key(key);
    // Always with a "." whatever the locale, and padded to the decimals: 2.5 with 2 gives "2.50".
    bytes_ += QByteArray::number(value, 'f', decimals);
    return *this;
}

JsonLine& JsonLine::Text(const char* key, const QString& value) {
    Key(key);
    bytes_ += JsonString(value);
    return *this;
}

JsonLine& JsonLine::TextOrNull(const char* key, const std::optional<QString>& value) {
    return value ? Text(key, *value) : Null(key);
}

JsonLine& JsonLine::Ints(const char* key, std::initializer_list<int64_t> values) {
    Key(key);
    bytes_ += '[';
    // A flag is needed here, since bytes_ already holds the object so far and its size can't tell
    // the first element. No values give "[]".
    bool first = true;
    for (const int64_t value : values) {
        if (!first) bytes_ += ',';
        first = false;
        AppendInt(bytes_, value);
    }
    bytes_ += ']';
    return *this;
}

// Taken by value: Done puts its brace on this copy, and a builder the caller still holds stays
// open.
JsonLine& JsonLine::Object(const char* key, JsonLine value) {
    Key(key);
    bytes_ += value.Done();
    return *this;
}

JsonLine& JsonLine::Array(const char* key, JsonArray value) {
    Key(key);
    bytes_ += value.Done();
    return *this;
}

// Only noted here; the next key writes the break. Called last before Done it leaves no trace, and
// called twice it gives one break.
JsonLine& JsonLine::NewLine() {
    newLine_ = true;
    return *this;
}

// Every call adds another brace, so it is called once, after the last key.
QByteArray JsonLine::Done() {
    bytes_ += '}';
    return bytes_;
}

// With linePerElement_ the first element starts on a new line too, right after the opening
// bracket.
void JsonArray::Next() {
    if (bytes_.size() > 1) bytes_ += ',';
    if (linePerElement_) bytes_ += '\n';
}

JsonArray& JsonArray::Null() {
    Next();
    bytes_ += "null";
    return *this;
}

JsonArray& JsonArray::TextOrNull(const std::optional<QString>& value) {
    // Null calls Next itself, so this has to return before Next runs, or the element would get two
    // commas.
    if (!value) return Null();
    Next();
    AppendJson(bytes_, *value);
    return *this;
}

JsonArray& JsonArray::StoredReal(double value) {
    Next();
    AppendStoredReal(bytes_, value);
    return *this;
}

// Both branches call Next themselves.
JsonArray& JsonArray::StoredRealOrNull(std::optional<double> value) {
    return value ? StoredReal(*value) : Null();
}

JsonArray& JsonArray::Object(JsonLine value) {
    Next();
    bytes_ += value.Done();
    return *this;
}

JsonArray& JsonArray::Array(JsonArray value) {
    Next();
    bytes_ += value.Done();
    return *this;
}

// Adds the bracket at each call, as JsonLine::Done does its brace; with no elements and no line
// breaks the result is "[]".
QByteArray JsonArray::Done() {
    bytes_ += ']';
    return bytes_;
}

}  // namespace gpscard
