#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

namespace gpscard::demo {

// The demo card records a walk of about four kilometres around a made-up lake
// in the Alpine foothills, one picture a minute, with the logger restarted
// once after a rest halfway round.
constexpr int kEntryCount = 60;
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr std::array<uint8_t, 3> kDateBytes{21, 6, 26};

enum class PictureKind { kBaseline, kProgressive, kGrayscale };

struct WalkEntry {
    int number = 0;     // entry number, from 1
    bool init = false;  // a logger start: folder "INIT", no picture
    QByteArray fileName;
    PictureKind kind = PictureKind::kBaseline;
    int secondsOfDay = 0;  // universal time
    double north = 0, east = 0, altitude = 0;
    double loopPhase = 0;  // 0 at the start, approaching 1 when back there
    double heading = 0;    // direction of walking, radians clockwise from north
};

// Entry numbers with a logger start, and pictures written in the two less
// common JPEG flavours, so every decoding path meets one.
constexpr std::array<int, 2> kInitEntries{1, 31};
constexpr std::array<int, 3> kProgressiveEntries{4, 27, 52};
constexpr std::array<int, 2> kGrayscaleEntries{9, 44};

// All entries of the walk, in recording order.
std::vector<WalkEntry> DemoWalk();

}  // namespace gpscard::demo
