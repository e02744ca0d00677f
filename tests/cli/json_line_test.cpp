/*
 * Checks that a JSON record built by chained calls fits on one line and loses nothing. One test
 * sends awkward texts and doubles through the builder and Qt's parser and compares the values. The
 * other compares exact bytes for doubles that JSON cannot express.
 */
#include "cli/json_line.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace gpscard::cli {
namespace {

// What the line says must read back, through Qt's parser, as what went in.
TEST(JsonLineTest, ReadsBackAsWritten) {
    // Quotes, backslashes and control characters need escapes in JSON, and U+0001 and U+001F have
    // no short one. The null QString reads back as an empty string, which compares equal to it.
    const QString texts[] = {
        QStringLiteral("BILDER"),
        QStringLiteral("say \"cheese\""),
        QStringLiteral("a\\b"),
        QStringLiteral("tab\there"),
        QString(QChar(1)) + u'\x1f',
        QStringLiteral("Grüße °"),
        QString(),
    };
    const double reals[] = {48.0999984741211, 47.59998321533203,     -0.0,
                            1e-300,           3.4028234663852886e38, 512.7000122070312};
    for (const QString& text : texts) {
        for (const double real : reals) {
            SCOPED_TRACE(text.toStdString());
            const QByteArray line = JsonLine()
                                        .Int("n", -2147483648LL)
                                        .Text("s", text)
                                        .Real("r", real)
                                        .Ints("a", {21, 6, 26})
                                        .Done();
            QJsonParseError error;
            const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
            ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            EXPECT_EQ(o["n"].toInteger(), -2147483648LL);
            EXPECT_EQ(o["s"].toString(), text);
            // The comparison is exact, so the written number must carry enough digits to restore
            // the same double.
            EXPECT_EQ(o["r"].toDouble(), real);
            EXPECT_EQ(o["a"].toArray(), (QJsonArray{21, 6, 26}));
            // Qt's parser skips newlines between tokens, so parsing alone would not catch one.
            EXPECT_FALSE(line.contains('\n'));
        }
    }
}

TEST(JsonLineTest, NumbersThatJsonLacksAreNull) {
    for (const double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(JsonLine().Real("r", value).Done(), QByteArray("{\"r\":null}"));
    }
}

}  // namespace
}  // namespace gpscard::cli
