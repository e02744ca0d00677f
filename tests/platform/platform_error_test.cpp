/*
 * Pins down the German error texts and the form in which ErrorBoxText shows them. The first test
 * feeds messages through the full stop rule, the second checks that each error function puts its
 * argument into its sentence and that message() and what() agree.
 */
#include "platform/core/platform_error.h"

#include <gtest/gtest.h>

namespace gpscard {
namespace {

// The last character decides: a stop is added only if its code is above that of "." (0x2E). So "/"
// (0x2F) and "2" (0x32) get one, while "-" (0x2D), ")" and "!" don't. An empty message stays
// empty.
TEST(ErrorBoxTextTest, AppendsAFullStopOnlyAfterCharactersAboveIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Datei x kann nicht erstellt werden", "Datei x kann nicht erstellt werden."},
        {"Fehler #42", "Fehler #42."},  // digits sort above "."
        {"Pfad /tmp/", "Pfad /tmp/."},  // so does "/"
        {"'' ist kein gültiger Integerwert", "'' ist kein gültiger Integerwert."},
        {"Größe", "Größe."},
        {"Schon da.", "Schon da."},
        {"Halt!", "Halt!"},
        {"(siehe oben)", "(siehe oben)"},
        {"Wert -", "Wert -"},
        {"Liste,", "Liste,"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
    }
}

TEST(PlatformErrorTest, MessagesCarryTheirArgument) {
    EXPECT_EQ(IntegerError(QStringLiteral("12a")).message(),
              QStringLiteral("'12a' ist kein gültiger Integerwert"));
    EXPECT_EQ(FileCreateError(QStringLiteral("/x/a.txt")).message(),
              QStringLiteral("Datei /x/a.txt kann nicht erstellt werden"));
    EXPECT_EQ(FileOpenError(QStringLiteral("b.img")).message(),
              QStringLiteral("Datei b.img kann nicht geöffnet werden"));
    EXPECT_EQ(RangeError(QStringLiteral("TProgressBar")).message(),
              QStringLiteral("Eigenschaft TProgressBar außerhalb des gültigen Bereichs"));
    // The std::exception side carries the same text, as UTF-8.
    EXPECT_STREQ(FileOpenError(QStringLiteral("ä")).what(), "Datei ä kann nicht geöffnet werden");
}

}  // namespace
}  // namespace gpscard
