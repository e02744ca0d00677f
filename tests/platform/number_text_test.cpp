/*
 * Pins down the text forms of numbers and the way back from text. Floats have three forms: one
 * with 15 significant digits and the current decimal separator, the same with a point whatever the
 * separator, and the shortest plain decimal that gives back a stored float. The separator is state
 * shared by the whole process, so tests that change it hold a DecimalSeparatorGuard while they
 * run. StrToInt and TruncToInt64 report what they cannot convert by throwing PlatformError, and
 * the tests check its German message too.
 */
#include "platform/core/number_text.h"

#include "platform/core/platform_error.h"
#include "support/decimal_separator_guard.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace gpscard {
namespace {

// The text is what a value must become; under a comma separator it is written with the comma.
struct FloatCase {
    double value;
    const char* text;
};

// Values from 0.0001 up to below 1E15 are written plainly, others with an exponent that has
// neither plus sign nor leading zeros. The choice is made after rounding to 15 digits:
// 999999999999999.9 becomes 1E15, and the double just below 0.0001 is still written as 0.0001.
// Trailing zeros go, and negative zero loses its sign. A float widened to double shows its true
// digits, so 48.1f gives 48.0999984741211.
TEST(NumberTextTest, FloatTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const FloatCase cases[] = {
        {static_cast<double>(48.1f), "48.0999984741211"},
        {static_cast<double>(-11.6f), "-11.6000003814697"},
        {48.0, "48"},
        {-48.5, "-48.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {-0.0001, "-0.0001"},
        {0.00001, "1E-5"},
        {-0.00001, "-1E-5"},
        {1.5e-7, "1.5E-7"},
        {std::nextafter(0.0001, 0.0), "0.0001"},  // rounds up into the fixed range
        {4294967296.0, "4294967296"},
        {100000000000000.0, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {-123456789012345.0, "-123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {999999999999999.9, "1E15"},  // rounds up into the scientific range
        {1.5e20, "1.5E20"},
        {-2.5e300, "-2.5E300"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        // Exact halves at the 16th digit round away from zero.
        {static_cast<double>(48.00006103515625f), "48.0000610351563"},
        {100000000000000.5, "100000000000001"},
        {-100000000000000.5, "-100000000000001"},
        {100000000000000.25, "100000000000000"},
        {nan, "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value).toStdString(), c.text);
    }
}

TEST(NumberTextTest, DecimalCommaSeparator) {
    // Changes the separator up to the end of the test. Texts without a fraction, such as 48, must
    // not change with it, and the exponent part stays the same too.
    DecimalSeparatorGuard comma(',');
    EXPECT_EQ(DecimalSeparator(), ',');
    const FloatCase cases[] = {
        {static_cast<double>(48.1f), "48,0999984741211"}, {-0.25, "-0,25"}, {1.5e-7, "1,5E-7"},
        {1234567890123456.0, "1,23456789012346E15"},      {48.0, "48"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value).toStdString(), c.text);
    }
}

TEST(NumberTextTest, SeparatorFollowsTheCLocale) {
    // Copied into a string at once, because later calls of setlocale may overwrite the buffer it
    // points to. A null locale name only asks and changes nothing.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    DecimalSeparatorGuard comma(',');
    // The separator is a comma at this point, so reading a point afterwards shows that the call
    // took it from the locale.
    std::setlocale(LC_NUMERIC, "C");
    InitDecimalSeparatorFromLocale();
    EXPECT_EQ(DecimalSeparator(), '.');

    // The name of the locale differs between systems; setlocale returns null for one that is not
    // installed.
    const bool german =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE");
    if (german) InitDecimalSeparatorFromLocale();
    // The result is kept and the locale put back before anything can leave the test: GTEST_SKIP
    // returns at once, and the locale would stay changed for later tests.
    const char fromGerman = DecimalSeparator();
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(fromGerman, ',');
}

// The point form keeps every text of the locale's form but for its separator.
TEST(NumberTextTest, PointFormUnderBothSeparators) {
    const FloatCase cases[] = {
        {48.5, "48.5"},     {static_cast<double>(48.1f), "48.0999984741211"},
        {11.25, "11.25"},   {-33.875, "-33.875"},
        {12.0, "12"},       {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"}, {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const char separator : {'.', ','}) {
        // One guard per round, so each separator is in force for its own round.
        DecimalSeparatorGuard guard(separator);
        for (const FloatCase& c : cases) {
            SCOPED_TRACE(std::string(1, separator) + " " + c.text);
            EXPECT_EQ(PointFloatToStr(c.value).toStdString(), c.text);
            const NumberText localeForm = NumberText::Float(c.value);
            // Two ways to the same text, one in a fixed buffer and one as a QByteArray, must agree
            // under either separator.
            EXPECT_EQ(localeForm.View(), FloatToStr(c.value));
            char copy[kNumberTextCapacity];
            // Returns the end of what it wrote; the length comes from that pointer, not from a
            // closing zero. Under the comma, 48,5 becomes 48.5, while texts without a separator,
            // like 1E-5 or NAN, pass unchanged.
            const char* end = CopyWithPoint(copy, localeForm.View());
            EXPECT_EQ(QByteArray(copy, end - copy), c.text);
        }
    }
}

// The writers write exactly the text of their QByteArray forms, nothing past
// its end, and fit the longest texts into the promised room.
TEST(NumberTextTest, WritersStopAtTheirText) {
    DecimalSeparatorGuard comma(',');
    // Lambdas without captures convert to plain function pointers, so writers with different
    // argument types fit in one table. The comma is set, yet WritePointFloat must still write a
    // point.
    const struct {
        QByteArray text;
        char* (*write)(char*);
    } cases[] = {
        {"-9223372036854775808",
         [](char* out) { return WriteInt(out, std::numeric_limits<int64_t>::min()); }},
        {"18446744073709551615",
         [](char* out) { return WriteUInt(out, std::numeric_limits<uint64_t>::max()); }},
        {"-2,2250738585072E-308",
         [](char* out) { return WriteFloat(out, -std::numeric_limits<double>::min()); }},
        {"-4.94065645841247E-324",
         [](char* out) {
             return WritePointFloat(out, -std::numeric_limits<double>::denorm_min());
         }},
        {"07", [](char* out) { return WriteTwoDigitsWhenSmall(out, 7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // One byte more than the promised room, so the byte behind a text that fills the room can
        // still be read.
        char buf[kNumberTextCapacity + 1];
        std::memset(buf, '#', sizeof buf);
        const char* end = c.write(buf);
        // Checked first and fatal, since the reads below rely on the end lying within the buffer.
        ASSERT_LE(end - buf, static_cast<ptrdiff_t>(kNumberTextCapacity));
        EXPECT_EQ(QByteArray(buf, end - buf), c.text);
        // Still the filler, so the writer put neither a closing zero nor anything else there.
        EXPECT_EQ(*end, '#');
    }
}

TEST(TwoDigitsTest, LeadingZeroBelowTen) {
    // Pads, but never shortens: 100 keeps its three digits.
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "00"}, {5, "05"}, {9, "09"}, {10, "10"}, {59, "59"}, {100, "100"}};
    for (const auto& c : cases) EXPECT_EQ(TwoDigitsWhenSmall(c.value), c.text) << c.value;
}

TEST(IntegerTextTest, DisplayTexts) {
    EXPECT_EQ(IntText(-2147483648LL), QStringLiteral("-2147483648"));
    EXPECT_EQ(UIntText(4294967295u), QStringLiteral("4294967295"));
    QString text = QStringLiteral("Sektor: ");
    AppendInt(text, 12);
    // Appends with nothing in between, so the minus sign of the second number follows the 12
    // directly.
    AppendInt(text, -3);
    EXPECT_EQ(text, QStringLiteral("Sektor: 12-3"));
}

TEST(IntegerTextTest, SignedAndUnsigned) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(2147483648LL), "2147483648");
    EXPECT_EQ(IntToStr(std::numeric_limits<int32_t>::min()), "-2147483648");
    // The smallest value has no positive counterpart in 64 bits, so it is the one that breaks code
    // which negates first and then writes digits.
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(UIntText(0), QStringLiteral("0"));
    EXPECT_EQ(UIntText(4294967295u), QStringLiteral("4294967295"));
    EXPECT_EQ(UIntText(std::numeric_limits<uint64_t>::max()),
              QStringLiteral("18446744073709551615"));
}

TEST(StrToIntTest, AcceptsSignAndDecimalDigitsWithin32Bits) {
    // The limit is on the value, not on the number of digits: leading zeros do not count, however
    // many there are. The range is not symmetric, so -2147483648 is taken while 2147483648 is
    // refused below.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0", 0},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"00000000000000000000042", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(StrToIntTest, RejectsEverythingElseWithTheFieldText) {
    // No spaces, hexadecimal forms or exponents, and a sign needs digits after it. The last two
    // texts are digits in Unicode, a full-width one and an Arabic one, but not ASCII digits.
    const char* const cases[] = {
        "",    " 1",  "1 ",   "2147483648", "-2147483649", "99999999999999999999",
        "1.5", "abc", "0x10", "$10",        "+",           "-",
        "--1", "+-1", "1e3",  "１",         "٣",
    };
    for (const char* text : cases) {
        const QString field = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        try {
            StrToInt(field);
            // Reached when nothing was thrown. It does not end the test, so the remaining texts
            // are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const PlatformError& e) {
            // The message quotes the field exactly as entered, spaces and empty text included.
            EXPECT_EQ(e.message(), QStringLiteral("'") + field +
                                       QStringLiteral("' ist kein gültiger Integerwert"));
        }
    }
}

TEST(TruncToInt64Test, CutsTowardZero) {
    // Toward zero means up for negative values: -3.7 gives -3, not -4. The last case is -2^63, the
    // lowest value allowed, which a double holds exactly.
    const struct {
        double value;
        int64_t result;
    } cases[] = {
        {-3.7, -3},
        {3.7, 3},
        {-0.5, 0},
        {0.999, 0},
        {9.2e18, 9200000000000000000LL},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(TruncToInt64(c.value), c.result);
    }
}

TEST(TruncToInt64Test, RaisesOutsideTheRange) {
    // 2^63 is the first value too large, one above the largest int64_t. Converting such a double,
    // or a NaN, with a plain cast is undefined in C++, so the range must be checked before the
    // cast.
    const double cases[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        1e19,
        -1e19,
        9223372036854775808.0,
    };
    for (double value : cases) {
        SCOPED_TRACE(std::to_string(value));
        try {
            TruncToInt64(value);
            ADD_FAILURE() << "accepted";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Ungültige Gleitkommaoperation"));
        }
    }
}

TEST(StoredRealTextTest, TheShortestPlainDecimalThatGivesBackTheFloat) {
    // Unlike FloatToStr, this form keeps the sign of negative zero and never uses an exponent:
    // 1e-5f is 0.00001. Digits the float does not need are dropped, so 47.602482f becomes
    // 47.60248.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {48.1f, "48.1"},      {-33.875f, "-33.875"},    {11.576124f, "11.576124"},  {0.0f, "0"},
        {-0.0f, "-0"},        {1e-5f, "0.00001"},       {1.5e-7f, "0.00000015"},    {180.0f, "180"},
        {3e9f, "3000000000"}, {47.602482f, "47.60248"}, {11.6914005f, "11.691401"},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredRealText(c.value).toStdString(), c.text) << c.value;
    // The longest texts a float makes fit the writer's room.
    EXPECT_EQ(StoredRealText(-std::numeric_limits<float>::denorm_min()),
              "-0.000000000000000000000000000000000000000000001");
    EXPECT_EQ(StoredRealText(-std::numeric_limits<float>::max()),
              "-340282346638528859811704183484516925440");
    EXPECT_EQ(StoredRealText(std::nan("")), "NAN");
    EXPECT_EQ(StoredRealText(-std::numeric_limits<double>::infinity()), "-INF");

    // Every text reads back as its float, and no shorter one would.
    for (uint32_t bits = 0x3c000000; bits < 0x47000000; bits += 0x00012345) {
        float f;
        // Copies the bits into the float; an assignment would convert the number instead.
        std::memcpy(&f, &bits, sizeof f);
        const QByteArray text = StoredRealText(f);
        ASSERT_FALSE(text.contains('e') || text.contains('E')) << text.toStdString();
        EXPECT_EQ(text.toFloat(), f) << text.toStdString();
        const qsizetype point = text.indexOf('.');
        // Tried when there are at least two digits after the point, so that one is left after the
        // cut: 48.25 would be tried as 48.2. If the shorter text gave the same float, the last
        // digit was not needed.
        if (point > 0 && text.size() - point > 2) {
            EXPECT_NE(text.left(text.size() - 1).toFloat(), f) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace gpscard
