// The status text of "Image erstellen", written once per sector into the
// status line's text in place, so a copy of a whole card allocates no text.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "card_tools/image_creation.h"
#include "cases.h"
#include "platform/core/latin1_text.h"

namespace gpscard::bench {
namespace {

constexpr int64_t kSectors = 1'000'000;  // a card of 512 MB

const char kFormat[] = "Sektor: %lld von %lld.   Transferrate (Karte): %lld kByte/s";

double Rate(int64_t sector) { return static_cast<double>(sector % 4000) * 0.75; }

// The text's bytes as plainly as they can be made: the fixed pieces copied
// and the three numbers written with std::to_chars into one buffer on the
// stack. Its length; `text` holds it.
size_t PlainStatusText(char (&text)[128], int64_t sector, int64_t sectors, int64_t rate) {
    char* at = text;
    const auto put = [&at](std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    };
    put("Sektor: ");
    at = std::to_chars(at, text + sizeof text, sector).ptr;
    put(" von ");
    at = std::to_chars(at, text + sizeof text, sectors).ptr;
    put(".   Transferrate (Karte): ");
    at = std::to_chars(at, text + sizeof text, rate).ptr;
    put(" kByte/s");
    return static_cast<size_t>(at - text);
}

// The text of the last sector, made the slow and certain way.
std::string LastText() {
    char last[128];
    std::snprintf(last, sizeof last, kFormat, static_cast<long long>(kSectors),
                  static_cast<long long>(kSectors), static_cast<long long>(Rate(kSectors)));
    return last;
}

}  // namespace

std::vector<ResultLine> StatusTextCase(const BenchConfig& config) {
    // The floor writes the same texts into one buffer on the stack and
    // widens them to UTF-16 in a second one, the least a program showing
    // them in a label must do; it allocates nothing and compares nothing.
    // The barrier keeps every widened character, the sum of the lengths and
    // last characters keeps the compiler from dropping any text.
    uint64_t floorSum = 0;
    char lastFloor[128];
    size_t lastFloorLength = 0;
    const Step floor{
        [&] { floorSum = 0; },
        [&] {
            // The card's sector count is known at run time only, as the
            // program knows it: not a constant whose digits are folded in.
            int64_t sectors = kSectors;
            asm volatile("" : "+r"(sectors));
            for (int64_t n = 1; n <= sectors; ++n) {
                lastFloorLength =
                    PlainStatusText(lastFloor, n, sectors, static_cast<int64_t>(Rate(n)));
                char16_t wide[128];
                for (size_t i = 0; i < lastFloorLength; ++i)
                    wide[i] = static_cast<unsigned char>(lastFloor[i]);
                asm volatile("" : : "r"(wide) : "memory");
                floorSum += lastFloorLength + wide[lastFloorLength - 2];
            }
        },
        [&] {
            if (floorSum == 0 || std::string_view(lastFloor, lastFloorLength) != LastText())
                throw BenchError(QStringLiteral("the floor's texts differ"));
        }};

    // The program's text, put into the held text as the status line puts it.
    SectorStatusText status;
    QString shown;
    const Step ours{{},
                    [&] {
                        for (int64_t n = 1; n <= kSectors; ++n)
                            ReplaceLatin1(shown, status.Format(n, kSectors, Rate(n)));
                    },
                    [&] {
                        if (shown != QLatin1String(LastText()))
                            throw BenchError(QStringLiteral("last text: ") + shown);
                        // A shorter text and the run's longest go into the same buffer.
                        const QChar* held = shown.constData();
                        ReplaceLatin1(shown, status.Format(1, 2, 0));
                        ReplaceLatin1(shown,
                                      status.Format(kSectors - 1, kSectors, Rate(kSectors - 1)));
                        if (shown.constData() != held)
                            throw BenchError(QStringLiteral("the status text allocated anew"));
                    }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    return {RatioLine(QStringLiteral("Sector status text, 1,000,000 sectors"), medians, 1.5)};
}

}  // namespace gpscard::bench
