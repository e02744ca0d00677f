#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace gpscard::cli {

// One JSON object written straight into bytes, for the rows of a listing:
// building a QJsonObject per row costs three times the rest of the row.
// Keys are written as given (plain ASCII); strings are escaped; a number
// that is not finite becomes null, as JSON has no NaN.
class JsonLine {
public:
    JsonLine& Int(const char* key, int64_t value);
    JsonLine& Real(const char* key, double value);
    JsonLine& Text(const char* key, const QString& value);
    JsonLine& Ints(const char* key, std::initializer_list<int64_t> values);
    // The object, closed.
    QByteArray Done();

private:
    void Key(const char* key);
    QByteArray bytes_ = "{";
};

}  // namespace gpscard::cli
