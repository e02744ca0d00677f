#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace gpscard {

// Number texts used by every command. They are ASCII, so they serve as CP1252
// bytes and as display text alike.

QByteArray IntToStr(int64_t value);
QByteArray UIntToStr(uint64_t value);

// General format: up to 15 significant digits, trailing zeros dropped, the
// decimal separator below; scientific notation (1E-5, 1.5E20) only for
// magnitudes below 0.0001 or with more than 15 integer digits. NaN and the
// infinities read "NAN", "INF" and "-INF".
QByteArray FloatToStr(double value);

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
