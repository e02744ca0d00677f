/*
 * Goes through the text once, byte by byte in the ASCII range and by whole sequences above it.
 * SequenceAt decides whether the bytes at a position are valid UTF-8; printable characters are
 * copied, the rest is written as escapes. The backslash is escaped too, so an escape in the result
 * can't be confused with the same characters in the input.
 */
#include "cli/terminal_text.h"

#include <cstdint>

namespace gpscard::cli {
namespace {

// Writes exactly two digits, 0x1b as \x1b, so `value` must fit in a byte; the callers pass a byte
// or a code point up to 0x9f.
void AppendHex(QByteArray& out, unsigned value) {
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[(value >> 4) & 15];
    out += hex[value & 15];
}

// Length of the valid UTF-8 sequence at `at` (shortest form, no surrogates,
// at most U+10FFFF), or 0; its code point in `point`.
int SequenceAt(const QByteArray& text, qsizetype at, uint32_t& point) {
    const auto byte = [&](qsizetype i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    int length = 0;
    // Two-byte sequences start at 0xc2, because 0xc0 and 0xc1 could only begin overlong forms of
    // ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // Length 2 needs no check for overlong forms, as its smallest lead byte already gives 0x80.
    if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) || point > 0x10ffff ||
        (point >= 0xd800 && point <= 0xdfff))
        return 0;
    return length;
}

}  // namespace

QByteArray TerminalText(const QByteArray& utf8) {
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size();) {
        const auto byte = static_cast<uint8_t>(utf8[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '\t':
                    out += "\\t";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                default:
                    if (byte < 0x20 || byte == 0x7f)
                        AppendHex(out, byte);
                    else
                        out += char(byte);
            }
            ++i;
            continue;
        }
        uint32_t point = 0;
        const int length = SequenceAt(utf8, i, point);
        if (length == 0) {
            // Moves on by one byte only, so the next byte gets its own chance: e2 41 becomes \xe2
            // followed by A.
            AppendHex(out, byte);
            ++i;
        } else if (point <= 0x9f) {
            // A C1 control takes two bytes in UTF-8 but gets one escape: c2 9b becomes \x9b.
            AppendHex(out, point);
            i += length;
        } else {
            out.append(utf8.constData() + i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace gpscard::cli
