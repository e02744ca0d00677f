#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace gpscard {

// Number texts used by every command, in one place. They are ASCII, so they
// serve as CP1252 bytes and as display text alike.
//
// The floats' general format: up to 15 significant digits, trailing zeros
// dropped, the decimal separator below; scientific notation (1E-5, 1.5E20)
// only for magnitudes below 0.0001 or with more than 15 integer digits. NaN
// and the infinities read "NAN", "INF" and "-INF".

// Room for the longest text any writer below makes ("-1.23456789012346E-308"
// is 22 bytes, a 64-bit integer at most 20).
constexpr size_t kNumberTextCapacity = 32;

// The writers put their text at `out`, which has room for
// kNumberTextCapacity bytes, and return the end of what they wrote: the
// commands that loop over entries build their lines in place with them.
char* WriteInt(char* out, int64_t value);
char* WriteUInt(char* out, uint64_t value);
// The general format with the locale's separator.
char* WriteFloat(char* out, double value);
// The general format with a point where the locale has a comma, as files
// that carry a point in every locale want it.
char* WritePointFloat(char* out, double value);
// A leading "0" before a value below 10; any other value in plain decimal.
char* WriteTwoDigitsWhenSmall(char* out, int value);
// Exactly two digits: the value's last two.
char* WriteTwoDigits(char* out, int value);
// A date of the years 0 to 9999 as "2024-03-05", with `separator` between
// its parts, and a time of day as "23:30:07".
char* WriteDate(char* out, int year, int month, int day, char separator);
char* WriteClock(char* out, int hour, int minute, int second);
// Copies a number text, every "," turned into ".": the point form of a
// float text written once in the locale's form.
char* CopyWithPoint(char* out, QByteArrayView text);

// The text of a single-precision value the card stored (`value` is that
// value widened to double), the same in every output of the command line
// (list, JSON, GPX, KML, GeoJSON, CSV): the shortest plain decimal with a
// point that reads back as the same float, "47.599983"; never an exponent,
// which XML's decimals don't take. NaN and the infinities read "NAN", "INF"
// and "-INF" (JSON writes null instead). A float's plain decimal needs more
// room than the general format: up to 48 bytes.
constexpr size_t kStoredRealCapacity = 64;
char* WriteStoredReal(char* out, double value);
QByteArray StoredRealText(double value);

// One number's text, held without an allocation.
struct NumberText {
    char bytes[kNumberTextCapacity];
    uint8_t size = 0;

    static NumberText Float(double value);
    QByteArrayView View() const { return QByteArrayView(bytes, size); }
};

QByteArray IntToStr(int64_t value);
QByteArray FloatToStr(double value);
QByteArray PointFloatToStr(double value);
QByteArray TwoDigitsWhenSmall(int value);

// The same texts as display text.
QString IntText(int64_t value);
QString UIntText(uint64_t value);
void AppendInt(QString& text, int64_t value);

// The decimal separator of the user's locale (LC_NUMERIC); "." until set.
char DecimalSeparator();
void SetDecimalSeparator(char separator);
// Takes the separator from the C library's current LC_NUMERIC locale.
void InitDecimalSeparatorFromLocale();

// Whole numbers as the edit fields hold them: an optional sign and decimal
// digits that fit 32 bits, nothing else. Anything else raises the integer
// error with the text as given.
int32_t StrToInt(const QString& text);

// Cuts toward zero to a whole number; raises the floating-point error for a
// value that is not finite or lies outside the 64-bit range.
int64_t TruncToInt64(double value);

}  // namespace gpscard
