#include "platform/core/number_text.h"

#include "platform/core/platform_error.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace gpscard {
namespace {

char g_decimalSeparator = '.';

constexpr int kPrecision = 15;
// Digits the value is first rounded to, before the final rounding to kPrecision.
constexpr int kWorkingDigits = 18;

// The significant digits of a positive finite `magnitude`, at most kPrecision
// of them with trailing zeros dropped, and the decimal exponent of the first.
// Rounded in two steps, to kWorkingDigits and then half away from zero: a
// widened single-precision value often ends in an exact half at the 16th
// digit (48.00006103515625), and such a half rounds up, not to even.
std::string SignificantDigits(double magnitude, int& exponent) {
    char buf[40];
    const auto result = std::to_chars(buf, buf + sizeof buf, magnitude,
                                      std::chars_format::scientific, kWorkingDigits - 1);
    const std::string_view sci(buf, static_cast<size_t>(result.ptr - buf));
    const size_t ePos = sci.find('e');
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+'), sci.data() + sci.size(),
                    exponent);

    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits.push_back(sci[i]);
    const bool roundUp = digits[kPrecision] >= '5';
    digits.resize(kPrecision);
    if (roundUp) {
        int i = kPrecision - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits;
}

}  // namespace

QByteArray IntToStr(int64_t value) {
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return QByteArray(buf, static_cast<qsizetype>(result.ptr - buf));
}

QByteArray UIntToStr(uint64_t value) {
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return QByteArray(buf, static_cast<qsizetype>(result.ptr - buf));
}

QByteArray FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0.0) return "0";

    int exponent = 0;
    const std::string digits = SignificantDigits(std::fabs(value), exponent);

    std::string out = value < 0 ? "-" : "";
    if (exponent < -4 || exponent >= kPrecision) {
        out += digits[0];
        if (digits.size() > 1) {
            out += g_decimalSeparator;
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += '0';
        out += g_decimalSeparator;
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += g_decimalSeparator;
            out.append(digits, intDigits, std::string::npos);
        }
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

char DecimalSeparator() { return g_decimalSeparator; }

void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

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
    if (i == n) throw IntegerError(text);
    int64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') throw IntegerError(text);
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > (int64_t{1} << 31)) throw IntegerError(text);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) throw IntegerError(text);
    return static_cast<int32_t>(value);
}

int64_t TruncToInt64(double value) {
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) throw FloatingPointError();
    return static_cast<int64_t>(value);
}

}  // namespace gpscard
