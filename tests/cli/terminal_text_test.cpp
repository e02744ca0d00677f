/*
 * Checks TerminalText against a table of byte strings and the printable text expected for them,
 * with the row's name traced on a failure.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace gpscard::cli {
namespace {

// Whatever the bytes, nothing a terminal acts on passes, and text that is
// plain (ASCII, Latin letters, other scripts, emoji) passes as it is.
TEST(TerminalTextTest, EscapesControlsAndInvalidBytes) {
    // A valid control character is escaped by its code point, so c2 9b gives one \x9b, while bytes
    // that are not valid UTF-8 are escaped one by one: c0 af gives \xc0\xaf. A backslash is
    // doubled, so that a name holding the text \x9b cannot pass for an escape. The NUL row gives
    // its length of 4, as a plain literal would end at the zero byte.
    const struct {
        const char* name;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"plain", "IMG0001.JPG", "IMG0001.JPG"},
        {"line ends and tab", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"backslash", "a\\b", "a\\\\b"},
        {"title and clear", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"nul and del", QByteArray("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"C1 CSI and OSC as UTF-8",
         "\xc2\x9b"
         "2J\xc2\x9d",
         "\\x9b2J\\x9d"},
        {"C1 edges", "\xc2\x80\xc2\x9f\xc2\xa0", "\\x80\\x9f\xc2\xa0"},
        {"latin and others",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x93\xb7",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x93\xb7"},
        {"lone CP1252 byte", "caf\xe9", "caf\\xe9"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"cut at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
        {"lead then ESC", "\xc3\x1b[", "\\xc3\\x1b["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TerminalText(c.in), c.out);
    }
}

}  // namespace
}  // namespace gpscard::cli
