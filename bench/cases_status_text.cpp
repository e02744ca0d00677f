// The status text of "Image erstellen", written once per sector: its two
// buffers take turns, so a copy of a whole card allocates no text.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cases.h"
#include "tools/image_creation.h"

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

}  // namespace

std::vector<ResultLine> StatusTextCase(const BenchConfig& config) {
    // The floor writes the same texts, as bytes rather than the label's
    // UTF-16, into one buffer on the stack: less work than the program's, so
    // a lower bound. The sum of their lengths and last bytes keeps the
    // compiler from dropping any.
    uint64_t floorSum = 0;
    char lastFloor[128];
    size_t lastFloorLength = 0;
    const Step floor{
        [&] { floorSum = 0; },
        [&] {
            for (int64_t n = 1; n <= kSectors; ++n) {
                lastFloorLength =
                    PlainStatusText(lastFloor, n, kSectors, static_cast<int64_t>(Rate(n)));
                floorSum += lastFloorLength + uint8_t(lastFloor[lastFloorLength - 2]);
            }
        },
        [&] {
            char expected[128];
            std::snprintf(expected, sizeof expected, kFormat, static_cast<long long>(kSectors),
                          static_cast<long long>(kSectors), static_cast<long long>(Rate(kSectors)));
            if (floorSum == 0 || std::string_view(lastFloor, lastFloorLength) != expected)
                throw BenchError(QStringLiteral("the floor's texts differ"));
        }};

    SectorStatusText status;
    QString shown;  // held as the status line holds it
    const Step ours{{},
                    [&] {
                        for (int64_t n = 1; n <= kSectors; ++n)
                            shown = status.Format(n, kSectors, Rate(n));
                    },
                    [&] {
                        char last[128];
                        std::snprintf(last, sizeof last, kFormat, static_cast<long long>(kSectors),
                                      static_cast<long long>(kSectors),
                                      static_cast<long long>(Rate(kSectors)));
                        if (shown != QLatin1String(last))
                            throw BenchError(QStringLiteral("last text: ") + shown);
                        // Two more turns must hand out the same two buffers again.
                        const QChar* first = (shown = status.Format(1, 2, 0)).constData();
                        const QChar* second = (shown = status.Format(2, 2, 0)).constData();
                        if ((shown = status.Format(1, 2, 0)).constData() != first ||
                            (shown = status.Format(2, 2, 0)).constData() != second)
                            throw BenchError(QStringLiteral("the status text allocated anew"));
                    }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    return {RatioLine(QStringLiteral("Sector status text, 1,000,000 sectors"), medians, 1.5)};
}

}  // namespace gpscard::bench
