// The status text of "Image erstellen", written once per sector: its two
// buffers take turns, so a copy of a whole card allocates no text.
#include <cstdio>

#include "cases.h"
#include "tools/image_creation.h"

namespace gpscard::bench {
namespace {

constexpr int64_t kSectors = 1'000'000;  // a card of 512 MB

const char kFormat[] = "Sektor: %lld von %lld.   Transferrate (Karte): %lld kByte/s";

double Rate(int64_t sector) { return static_cast<double>(sector % 4000) * 0.75; }

}  // namespace

std::vector<ResultLine> StatusTextCase(const BenchConfig& config) {
    // The floor writes the same texts into one byte buffer on the stack.
    long long floorLength = 0;
    const Step floor{[&] { floorLength = 0; },
                     [&] {
                         char text[128];
                         for (int64_t n = 1; n <= kSectors; ++n)
                             floorLength += std::snprintf(
                                 text, sizeof text, kFormat, static_cast<long long>(n),
                                 static_cast<long long>(kSectors), static_cast<long long>(Rate(n)));
                     },
                     [&] {
                         if (floorLength <= 0) throw BenchError(QStringLiteral("no floor texts"));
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
