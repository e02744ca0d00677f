#include "samples/demo_walk.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gpscard::demo {
namespace {

constexpr double kCentreNorth = 47.6;
constexpr double kCentreEast = 11.7;
constexpr double kMetresPerDegreeNorth = 111195.0;
constexpr double kHalfWidthMetres = 750.0;              // east-west
constexpr double kHalfHeightMetres = 450.0;             // north-south
constexpr int kStartSecondsOfDay = 7 * 3600 + 40 * 60;  // 07:40:00 UTC
constexpr int kRestSeconds = 14 * 60;

bool Contains(const auto& numbers, int n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// Offset from the lake's centre, in metres east and north, at angle `a` of the
// loop; the shore wobbles so the track doesn't look drawn with a compass.
void LoopOffset(double a, double& east, double& north) {
    const double r = 1.0 + 0.10 * std::sin(3 * a + 0.5) + 0.05 * std::cos(5 * a);
    east = kHalfWidthMetres * r * std::cos(a);
    north = kHalfHeightMetres * r * std::sin(a);
}

// Small GPS scatter in metres, the same on every run.
double Scatter(int n, double salt) { return 4.0 * std::sin(n * 12.9898 + salt * 78.233); }

}  // namespace

std::vector<WalkEntry> DemoWalk() {
    const int pictures = kEntryCount - static_cast<int>(kInitEntries.size());
    const double metresPerDegreeEast =
        kMetresPerDegreeNorth * std::cos(kCentreNorth * std::numbers::pi / 180.0);

    std::vector<WalkEntry> walk;
    int picture = 0;  // pictures taken so far
    int starts = 0;   // logger starts so far
    int seconds = kStartSecondsOfDay;
    for (int n = 1; n <= kEntryCount; ++n) {
        WalkEntry e;
        e.number = n;
        e.init = Contains(kInitEntries, n);
        if (n > 1) {
            // About a minute between entries; a rest before the logger's restart.
            seconds += 49 + (n * 29) % 23;
            if (e.init) seconds += kRestSeconds;
        }
        e.secondsOfDay = seconds;
        if (e.init) {
            e.fileName = "INIT" + QByteArray::number(++starts).rightJustified(4, '0');
        } else {
            ++picture;
            e.fileName = "IMG" + QByteArray::number(picture).rightJustified(4, '0');
            if (Contains(kProgressiveEntries, n)) e.kind = PictureKind::kProgressive;
            if (Contains(kGrayscaleEntries, n)) e.kind = PictureKind::kGrayscale;
        }
        // A logger start records where the next picture is taken.
        e.loopPhase = static_cast<double>(e.init ? picture : picture - 1) / pictures;
        const double a = 2 * std::numbers::pi * e.loopPhase;
        double east = 0, north = 0;
        LoopOffset(a, east, north);
        double aheadEast = 0, aheadNorth = 0;
        LoopOffset(a + 0.01, aheadEast, aheadNorth);
        e.heading = std::atan2(aheadEast - east, aheadNorth - north);
        e.north = kCentreNorth + (north + Scatter(n, 1)) / kMetresPerDegreeNorth;
        e.east = kCentreEast + (east + Scatter(n, 2)) / metresPerDegreeEast;
        // Up through the woods on the southern side, down to the shore on the other.
        e.altitude = 800.0 + 85.0 * std::sin(-a - 0.6) + 10.0 * std::sin(4 * a) + Scatter(n, 3);
        walk.push_back(e);
    }
    return walk;
}

}  // namespace gpscard::demo
