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
    JsonLine& StoredReal(const char* key, double value);
    JsonLine& Ints(const char* key, std::initializer_list<int64_t> values);
    JsonLine& Object(const char* key, JsonLine value);
    // The object, closed.
    QByteArray Done();

private:
    void Key(const char* key);
    QByteArray bytes_ = "{";
};

}  // namespace gpscard
