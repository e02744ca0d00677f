/*
 * Covers the writer that chains keys and values into one JSON object, the matching array writer
 * and the string escaping beneath them. One test parses the output with Qt and compares values;
 * the others compare exact bytes, because key order, number form, line breaks and the choice of
 * escape are lost once a parser has read the text.
 */
#include "platform/core/json_line.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace gpscard {
namespace {

// What the line says must read back, through Qt's parser, as what went in;
// a stored float as the same float.
TEST(JsonLineTest, ReadsBackAsWritten) {
    // Each text serves as a value and as a key, so keys must be escaped as well. None of them
    // equals one of the fixed keys n, s, r, a and o; a duplicate key would hide one of the two
    // values from the parser.
    const QString texts[] = {
        QStringLiteral("BILDER"),
        QStringLiteral("say \"cheese\""),
        QStringLiteral("a\\b"),
        QStringLiteral("tab\there"),
        QString(QChar(1)) + u'\x1f',
        QStringLiteral("Grüße °"),
        QString(),
    };
    // Near the ends of what a float holds as well as ordinary coordinates. The check narrows the
    // parsed double to float first: 48.1 as a double is not the double that 48.1f widens to, but
    // both narrow to the same float.
    const float reals[] = {48.1f, 47.599983f, -0.0f, 1e-30f, 3.4028235e38f, 512.7f};
    for (const QString& text : texts) {
        for (const float real : reals) {
            SCOPED_TRACE(text.toStdString());
            const QByteArray line = JsonLine()
                                        .Int("n", -2147483648LL)
                                        .Text("s", text)
                                        .StoredReal("r", real)
                                        .Ints("a", {21, 6, 26})
                                        .Int(text, 7)
                                        .Object("o", JsonLine().Bool("t", true).Null("z"))
                                        .Done();
            QJsonParseError error;
            const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
            // On a parse error the object is empty and the checks after it would fail without
            // saying why, so the test stops here and prints the line.
            ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            EXPECT_EQ(o["n"].toInteger(), -2147483648LL);
            EXPECT_EQ(o["s"].toString(), text);
            EXPECT_EQ(static_cast<float>(o["r"].toDouble()), real);
            EXPECT_EQ(o["a"].toArray(), (QJsonArray{21, 6, 26}));
            EXPECT_EQ(o[text].toInteger(), 7);
            EXPECT_EQ(o["o"].toObject(), (QJsonObject{{"t", true}, {"z", QJsonValue::Null}}));
            // Without NewLine the object stays on one line, so output can be split at line breaks.
            EXPECT_FALSE(line.contains('\n'));
        }
    }
}

// The keys come in the order given, which Qt's objects would sort.
TEST(JsonLineTest, KeysInTheOrderGiven) {
    // A missing value keeps its key and writes null. The latitude is a float widened to double,
    // and it is written with the digits the float needs, 47.599983, not with all those of the
    // double.
    EXPECT_EQ(JsonLine()
                  .Int("n", 2)
                  .Text("folder", QStringLiteral("BILDER"))
                  .StoredReal("latitude", 47.59998321533203)
                  .IntOrNull("size", std::nullopt)
                  .IntOrNull("count", 3)
                  .Bool("card", false)
                  .BoolOrNull("read", std::nullopt)
                  .BoolOrNull("removable", true)
                  .Done(),
              QByteArray(R"({"n":2,"folder":"BILDER","latitude":47.599983,"size":null,)"
                         R"("count":3,"card":false,"read":null,"removable":true})"));
    // The braces are there even when no key was ever added.
    EXPECT_EQ(JsonLine().Done(), QByteArray("{}"));
}

// Arrays, the values that may be missing, fixed decimals and the lines of
// a file that people read, each as written.
TEST(JsonLineTest, ArraysOptionalsAndLines) {
    // Fixed rounds to the given number of decimals and keeps trailing zeros: 1234.56 with one
    // gives 1234.6, 0.04 gives 0.0, and -2.25 with three gives -2.250; with none there is no point
    // either. NewLine puts the break after the comma, or after the opening brace when nothing was
    // written yet. JsonArray(true) puts a break before each element, none before the closing
    // bracket, and an empty array stays "[]".
    const struct {
        QByteArray got;
        QByteArray want;
    } cases[] = {
        {JsonLine()
             .TextOrNull("a", QStringLiteral("x\"y"))
             .TextOrNull("b", std::nullopt)
             .StoredRealOrNull("c", 512.7f)
             .StoredRealOrNull("d", std::nullopt)
             .Done(),
         R"({"a":"x\"y","b":null,"c":512.7,"d":null})"},
        {JsonLine()
             .Fixed("a", 1234.56, 1)
             .Fixed("b", 5.0, 0)
             .Fixed("c", 0.04, 1)
             .Fixed("d", -2.25, 3)
             .Done(),
         R"({"a":1234.6,"b":5,"c":0.0,"d":-2.250})"},
        {JsonLine().Int("a", 1).NewLine().Int("b", 2).NewLine().Null("c").Done(),
         "{\"a\":1,\n\"b\":2,\n\"c\":null}"},
        {JsonLine().NewLine().Int("a", 1).Done(), "{\n\"a\":1}"},
        {JsonLine()
             .Array("a", JsonArray()
                             .StoredReal(48.1f)
                             .StoredRealOrNull(std::nullopt)
                             .TextOrNull(QStringLiteral("t"))
                             .Null()
                             .Array(JsonArray())
                             .Object(JsonLine().Int("n", 1)))
             .Done(),
         R"({"a":[48.1,null,"t",null,[],{"n":1}]})"},
        {JsonArray(true).Object(JsonLine().Int("n", 1)).Object(JsonLine()).Done(),
         "[\n{\"n\":1},\n{}]"},
        {JsonArray(true).Done(), "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got.toStdString(), c.want.toStdString());
}

// JSON has no literal for NaN or the infinities, and a parser would refuse the whole line because
// of one such number; null keeps the rest readable.
TEST(JsonLineTest, NumbersThatJsonLacksAreNull) {
    for (const double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(JsonLine().StoredReal("r", value).Done(), QByteArray("{\"r\":null}"));
    }
}

// Quotes and backslashes take a backslash, control characters (DEL and the
// C1 controls too, which a terminal acts on) become \u00xx; everything else
// stays as its UTF-8 bytes.
TEST(JsonStringTest, EscapesQuotesBackslashesAndControls) {
    const struct {
        QString text;
        QByteArray literal;
    } cases[] = {
        {QString(), "\"\""},
        {QStringLiteral("IMG1"), "\"IMG1\""},
        {QStringLiteral("say \"cheese\" a\\b"), "\"say \\\"cheese\\\" a\\\\b\""},
        {QString(QChar(0)) + QChar(1) + u'\t' + u'\n' + QChar(0x1f) + u' ' + QChar(0x7f),
         "\"\\u0000\\u0001\\u0009\\u000a\\u001f \\u007f\""},
        {QString(QChar(0x9b)) + QStringLiteral("31m") + QChar(0x85), "\"\\u009b31m\\u0085\""},
        {QStringLiteral("\u00fc\u00a0\u20ac") + QChar(0x80),
         "\"\xc3\xbc\xc2\xa0\xe2\x82\xac\\u0080\""},
        {QStringLiteral("Grüße °/"),
         "\"Gr\xc3\xbc\xc3\x9f"
         "e \xc2\xb0/\""},
        {QStringLiteral("ü \"\\") + QChar(2), "\"\xc3\xbc \\\"\\\\\\u0002\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.text).toStdString(), c.literal.toStdString());
        // The same literal added to what a document holds already.
        std::string document = "[";
        // Appends behind the text that is there already; the opening bracket must survive.
        AppendJsonString(document, c.text);
        EXPECT_EQ(document, "[" + c.literal.toStdString()) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace gpscard
