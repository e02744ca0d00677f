#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace gpscard {

// A JSON string literal of `text`, quotes included; controls as \u00XX.
QByteArray JsonString(const QString& text);
// The same literal put at the end of `out`.
void AppendJsonString(std::string& out, QStringView text);
// The literal of CP1252 bytes as FromAnsi reads them, put at the end of `out`.
void AppendJsonAnsi(std::string& out, const QByteArray& bytes);

class JsonArray;

// One JSON object written straight into bytes, its keys in the order they
// are given: the JSON every command writes goes through it, so the same
// fields always come in the same order. Keys given as `const char*` are
// written as they are (plain ASCII); strings are escaped. A stored float is
// written as StoredRealText writes it, and null when it is not finite, as
// JSON has no NaN.
class JsonLine {
public:
    JsonLine& Int(const char* key, int64_t value);
    // A key made at run time, such as a folder name.
    JsonLine& Int(const QString& key, int64_t value);
    JsonLine& IntOrNull(const char* key, std::optional<int64_t> value);
    JsonLine& Bool(const char* key, bool value);
    JsonLine& BoolOrNull(const char* key, std::optional<bool> value);
    JsonLine& Null(const char* key);
    JsonLine& Text(const char* key, const QString& value);
    JsonLine& TextOrNull(const char* key, const std::optional<QString>& value);
    JsonLine& StoredReal(const char* key, double value);
    JsonLine& StoredRealOrNull(const char* key, std::optional<double> value);
    // `value` with `decimals` digits after the point (0: none, and no point).
    JsonLine& Fixed(const char* key, double value, int decimals);
    JsonLine& Ints(const char* key, std::initializer_list<int64_t> values);
    JsonLine& Object(const char* key, JsonLine value);
    JsonLine& Array(const char* key, JsonArray value);
    // The next key starts a line of its own, for a file that people read.
    JsonLine& NewLine();
    // The object, closed.
    QByteArray Done();

private:
    void Key(const char* key);
    QByteArray bytes_ = "{";
    bool newLine_ = false;
};

// A JSON array written straight into bytes, as JsonLine writes an object.
class JsonArray {
public:
    // With `linePerElement`, each element starts a line of its own.
    explicit JsonArray(bool linePerElement = false) : linePerElement_(linePerElement) {}
    JsonArray& Null();
    JsonArray& TextOrNull(const std::optional<QString>& value);
    JsonArray& StoredReal(double value);
    JsonArray& StoredRealOrNull(std::optional<double> value);
    JsonArray& Object(JsonLine value);
    JsonArray& Array(JsonArray value);
    // The array, closed.
    QByteArray Done();

private:
    void Next();
    QByteArray bytes_ = "[";
    bool linePerElement_;
};

}  // namespace gpscard
