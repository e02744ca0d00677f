/*
 * Turns numbers into text and text into numbers for the commands. The writers put characters at a
 * caller's pointer and return the new end, so calls can be chained, and the functions that return
 * a QByteArray, QString or NumberText wrap them with a local or member buffer. General floats pass
 * through WriteFloatWith, which lays out the digits SignificantDigits has rounded; stored floats
 * take a path of their own that ignores the locale. The separator is shared by the whole process
 * and has no lock, so it is to be set before other threads write floats.
 */
#include "platform/core/number_text.h"

#include "platform/core/platform_error.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace gpscard {
namespace {

char g_decimalSeparator = '.';

// No terminating zero is written: the returned end is the only mark of the length.
char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Also the bound in WriteFloatWith: a value with more integer digits than this could not be shown
// in plain form without made-up zeros.
constexpr int kPrecision = 15;
// Digits the value is first rounded to, before the final rounding to kPrecision.
constexpr int kWorkingDigits = 18;

// The significant digits of a positive finite `magnitude` into `digits`, at
// most kPrecision of them with trailing zeros dropped; returns their count
// and sets the decimal exponent of the first. Rounded in two steps, to
// kWorkingDigits and then half away from zero: a widened single-precision
// value often ends in an exact half at the 16th digit (48.00006103515625),
// and such a half rounds up, not to even.
int SignificantDigits(double magnitude, char* digits, int& exponent) {
    char sci[40];
    const char* const end = std::to_chars(sci, sci + sizeof sci, magnitude,
                                          std::chars_format::scientific, kWorkingDigits - 1)
                                .ptr;
    // "d.ddddddddddddddddde[+-]x": the digits, then the exponent.
    const char* ePos = sci + 1 + kWorkingDigits;
    // from_chars takes a minus but not a plus, so a plus is stepped over.
    std::from_chars(ePos + 1 + (ePos[1] == '+'), end, exponent);
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, kPrecision);  // one past kPrecision decides the rounding
    // The 16th digit decides: 480000610351562|5 becomes 480000610351563. A run of nines carries to
    // the left, so 999999999999999.9 ends as the single digit "1" with exponent 15, which
    // WriteFloatWith then writes as "1E15".
    if (digits[kPrecision] >= '5') {
        int i = kPrecision - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            // 9.99...9 became 10.00...0: one digit "1", one power of ten more.
            digits[0] = '1';
            ++exponent;
        }
    }
    // The first digit always stays, so the count is at least 1.
    int count = kPrecision;
    while (count > 1 && digits[count - 1] == '0') --count;
    return count;
}

char* WriteFloatWith(char* out, double value, char separator) {
    if (std::isnan(value)) return Put(out, "NAN");
    if (std::isinf(value)) return Put(out, value < 0 ? "-INF" : "INF");
    // Negative zero compares equal too and loses its sign; SignificantDigits needs a value above
    // zero.
    if (value == 0.0) return Put(out, "0");

    int exponent = 0;
    char digits[kPrecision + 1];
    const int count = SignificantDigits(std::fabs(value), digits, exponent);

    if (value < 0) *out++ = '-';
    // Tested on the exponent after rounding, since a carry may have raised it.
    if (exponent < -4 || exponent >= kPrecision) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = separator;
            out = Put(out, std::string_view(digits + 1, static_cast<size_t>(count - 1)));
        }
        *out++ = 'E';
        return std::to_chars(out, out + 8, exponent).ptr;
    }
    // Exponent -4 with digits "12" gives "0.", three zeros and "12": 0.00012.
    if (exponent < 0) {
        *out++ = '0';
        *out++ = separator;
        for (int i = -1; i > exponent; --i) *out++ = '0';
        return Put(out, std::string_view(digits, static_cast<size_t>(count)));
    }
    // Digits "12" with exponent 3 need four integer digits, so two zeros are added: 1200. Digits
    // "125" with exponent 1 are split after two: 12.5.
    const int intDigits = exponent + 1;
    if (count <= intDigits) {
        out = Put(out, std::string_view(digits, static_cast<size_t>(count)));
        for (int i = count; i < intDigits; ++i) *out++ = '0';
        return out;
    }
    out = Put(out, std::string_view(digits, static_cast<size_t>(intDigits)));
    *out++ = separator;
    return Put(out, std::string_view(digits + intDigits, static_cast<size_t>(count - intDigits)));
}

template <typename Write, typename Value>
QByteArray Text(Write write, Value value) {
    char buf[kNumberTextCapacity];
    const char* end = write(buf, value);
    return QByteArray(buf, static_cast<qsizetype>(end - buf));
}

}  // namespace

char* WriteInt(char* out, int64_t value) {
    return std::to_chars(out, out + kNumberTextCapacity, value).ptr;
}

char* WriteUInt(char* out, uint64_t value) {
    return std::to_chars(out, out + kNumberTextCapacity, value).ptr;
}

char* WriteFloat(char* out, double value) { return WriteFloatWith(out, value, g_decimalSeparator); }

char* WritePointFloat(char* out, double value) {
    // Only a comma is replaced; any other separator stays as set.
    return WriteFloatWith(out, value, g_decimalSeparator == ',' ? '.' : g_decimalSeparator);
}

char* WriteTwoDigitsWhenSmall(char* out, int value) {
    if (value < 10) *out++ = '0';
    return WriteInt(out, value);
}

// Needs a value of zero or more, as a negative remainder would give characters below "0". Higher
// digits are dropped: 123 gives "23".
char* WriteTwoDigits(char* out, int value) {
    *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

char* WriteDate(char* out, int year, int month, int day, char separator) {
    out = WriteTwoDigits(WriteTwoDigits(out, year / 100), year % 100);
    *out++ = separator;
    out = WriteTwoDigits(out, month);
    *out++ = separator;
    return WriteTwoDigits(out, day);
}

char* WriteClock(char* out, int hour, int minute, int second) {
    out = WriteTwoDigits(out, hour);
    *out++ = ':';
    out = WriteTwoDigits(out, minute);
    *out++ = ':';
    return WriteTwoDigits(out, second);
}

char* CopyWithPoint(char* out, QByteArrayView text) {
    for (const char c : text) *out++ = c == ',' ? '.' : c;
    return out;
}

// Needs kStoredRealCapacity bytes at `out`, more than the other writers. The negated comparison
// also catches NaN, which fails every comparison. Negative zero keeps its sign here, "-0", unlike
// in the general format.
char* WriteStoredReal(char* out, double value) {
    // Beyond a float's range (no card stores that) the cast would be undefined.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
        return WriteFloatWith(out, value, '.');
    return std::to_chars(out, out + kStoredRealCapacity, static_cast<float>(value),
                         std::chars_format::fixed)
        .ptr;
}

QByteArray StoredRealText(double value) {
    char buf[kStoredRealCapacity];
    return QByteArray(buf, static_cast<qsizetype>(WriteStoredReal(buf, value) - buf));
}

NumberText NumberText::Float(double value) {
    NumberText text;
    text.size = static_cast<uint8_t>(WriteFloat(text.bytes, value) - text.bytes);
    return text;
}

QByteArray IntToStr(int64_t value) { return Text(WriteInt, value); }

QByteArray FloatToStr(double value) { return Text(WriteFloat, value); }

QByteArray PointFloatToStr(double value) { return Text(WritePointFloat, value); }

QByteArray TwoDigitsWhenSmall(int value) { return Text(WriteTwoDigitsWhenSmall, value); }

QString IntText(int64_t value) {
    char buf[kNumberTextCapacity];
    const char* end = WriteInt(buf, value);
    return QString::fromLatin1(buf, static_cast<qsizetype>(end - buf));
}

QString UIntText(uint64_t value) {
    char buf[kNumberTextCapacity];
    const char* end = WriteUInt(buf, value);
    return QString::fromLatin1(buf, static_cast<qsizetype>(end - buf));
}

void AppendInt(QString& text, int64_t value) {
    char buf[kNumberTextCapacity];
    const char* end = WriteInt(buf, value);
    text.append(QLatin1String(buf, static_cast<qsizetype>(end - buf)));
}

char DecimalSeparator() { return g_decimalSeparator; }

void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

// Reads "." unless the program has called setlocale before, as C starts in the "C" locale. A
// separator of several bytes doesn't fit the single char and falls back to "." as well.
void InitDecimalSeparatorFromLocale() {
    const std::lconv* conv = std::localeconv();
    if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1])
        g_decimalSeparator = conv->decimal_point[0];
    else
        g_decimalSeparator = '.';
}

int32_t StrToInt(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text or a sign alone.
    if (i == n) throw IntegerError(text);
    int64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') throw IntegerError(text);
        magnitude = magnitude * 10 + (c - u'0');
        // Checked after each digit, so the sum can't overflow however long the text is. 2^31
        // itself passes here because -2147483648 is valid; without the minus it is refused below.
        if (magnitude > (int64_t{1} << 31)) throw IntegerError(text);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) throw IntegerError(text);
    return static_cast<int32_t>(value);
}

int64_t TruncToInt64(double value) {
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    // The limits are uneven because -2^63 fits an int64_t and 2^63 doesn't. The check has to come
    // before the cast, which is undefined for a value out of range.
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) throw FloatingPointError();
    return static_cast<int64_t>(value);
}

}  // namespace gpscard
