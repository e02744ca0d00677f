/*
 * Converts between CP1252 bytes and UTF-16, one byte to one unit. Both directions use the one
 * table for 0x80 to 0x9F, decoding by index and encoding by search; every other byte has the value
 * of its character.
 */
#include "platform/core/ansi.h"

#include <algorithm>
#include <array>

namespace gpscard {
namespace {

// CP1252 differs from Latin-1 only in 0x80..0x9F; five of those are unused
// and map to themselves, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 0x80 gives U+20AC from the table, 0xE9 gives U+00E9 as it is.
char16_t DecodeByte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHighControls[b - 0x80];
    return b;
}

}  // namespace

QString FromAnsi(const QByteArray& bytes) {
    QString out;
    AppendAnsi(out, bytes);
    return out;
}

void AppendAnsi(QString& out, const QByteArray& bytes) {
    const qsizetype at = out.size();
    // Sized once, then filled in place; the pointer is taken after the resize, which may move the
    // text.
    out.resize(at + bytes.size());
    QChar* dst = out.data() + at;
    for (char c : bytes) *dst++ = QChar(DecodeByte(static_cast<unsigned char>(c)));
}

bool IsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QByteArray ToAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHighControls[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(mapped);
    }
    return out;
}

}  // namespace gpscard
