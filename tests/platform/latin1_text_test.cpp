#include <gtest/gtest.h>

#include <QString>

#include "platform/core/latin1_text.h"

namespace gpscard {
namespace {

// From an earlier text to a new one: whether it changed, and whether the
// buffer held alone was kept.
TEST(ReplaceLatin1, WritesInPlaceAndSaysWhetherTheTextChanged) {
    const struct {
        const char* before;
        const char* after;
        bool changed;
        bool keepsBuffer;
    } cases[] = {
        {"Sektor: 7 von 9", "Sektor: 7 von 9", false, true},
        {"Sektor: 7 von 9", "Sektor: 8 von 9", true, true},
        {"Sektor: 7 von 9", "Sektor: 7 von 90", true, false},  // longer than the room
        {"Sektor: 17 von 90", "Sektor: 7 von 9", true, true},  // shorter
        {"", "x", true, false},
        {"x", "", true, true},
        {"Gr\366\337e", "Gr\374\337e", true, true},  // Latin-1 beyond ASCII
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.before);
        text.squeeze();
        const QChar* buffer = text.constData();
        EXPECT_EQ(ReplaceLatin1(text, QLatin1StringView(c.after)), c.changed) << c.after;
        EXPECT_EQ(text, QString::fromLatin1(c.after));
        if (c.keepsBuffer) {
            EXPECT_EQ(text.constData(), buffer) << c.after;
        }
    }
}

// A text shared with another holder (the label, after a repaint) is never
// written under that holder's feet.
TEST(ReplaceLatin1, LeavesACopyHeldElsewhereAsItWas) {
    QString text = QStringLiteral("Sektor: 1 von 9");
    const QString shown = text;
    EXPECT_TRUE(ReplaceLatin1(text, QLatin1StringView("Sektor: 2 von 9")));
    EXPECT_EQ(shown, QStringLiteral("Sektor: 1 von 9"));
    EXPECT_EQ(text, QStringLiteral("Sektor: 2 von 9"));

    QString same = shown;
    EXPECT_FALSE(ReplaceLatin1(same, QLatin1StringView("Sektor: 1 von 9")));
    EXPECT_EQ(same.constData(), shown.constData());  // still shared: nothing copied
}

}  // namespace
}  // namespace gpscard
