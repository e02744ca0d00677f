#pragma once

#include <cstdint>

// The marker codes of a JPEG stream: the byte after an 0xFF. Every segment
// of a JPEG starts with one; all but the standalone markers are followed by
// a big-endian length that counts itself and the segment's body.
namespace gpscard::jpeg_marker {

inline constexpr uint8_t kTem = 0x01;    // temporary, arithmetic coding
inline constexpr uint8_t kSof0 = 0xC0;   // baseline frame header
inline constexpr uint8_t kSof2 = 0xC2;   // progressive frame header
inline constexpr uint8_t kDht = 0xC4;    // Huffman tables
inline constexpr uint8_t kJpg = 0xC8;    // reserved for extensions
inline constexpr uint8_t kDac = 0xCC;    // arithmetic coding conditioning
inline constexpr uint8_t kSof15 = 0xCF;  // the last frame header code
inline constexpr uint8_t kRst0 = 0xD0;   // restart 0 to 7, inside a scan's data
inline constexpr uint8_t kRst7 = 0xD7;
inline constexpr uint8_t kSoi = 0xD8;    // start of image
inline constexpr uint8_t kEoi = 0xD9;    // end of image
inline constexpr uint8_t kSos = 0xDA;    // start of scan: entropy-coded data follows
inline constexpr uint8_t kDqt = 0xDB;    // quantization tables
inline constexpr uint8_t kDnl = 0xDC;    // number of lines
inline constexpr uint8_t kDri = 0xDD;    // restart interval
inline constexpr uint8_t kDhp = 0xDE;    // hierarchical progression
inline constexpr uint8_t kExp = 0xDF;    // expand reference components
inline constexpr uint8_t kApp0 = 0xE0;   // application segments 0 to 15: JFIF,
inline constexpr uint8_t kApp1 = 0xE1;   // EXIF and XMP, ...
inline constexpr uint8_t kApp13 = 0xED;  // Photoshop's resources, IPTC-IIM among them
inline constexpr uint8_t kApp15 = 0xEF;
inline constexpr uint8_t kJpg0 = 0xF0;  // reserved for extensions 0 to 13
inline constexpr uint8_t kJpg13 = 0xFD;
inline constexpr uint8_t kCom = 0xFE;      // comment
inline constexpr uint8_t kFill = 0xFF;     // fill byte before a marker
inline constexpr uint8_t kStuffed = 0x00;  // after 0xFF in entropy-coded data: a data byte

constexpr bool IsRestart(uint8_t marker) { return marker >= kRst0 && marker <= kRst7; }
constexpr bool IsApp(uint8_t marker) { return marker >= kApp0 && marker <= kApp15; }
// SOF0 to SOF15; three codes of that range are not frame headers.
constexpr bool IsFrameHeader(uint8_t marker) {
    return marker >= kSof0 && marker <= kSof15 && marker != kDht && marker != kJpg &&
           marker != kDac;
}
constexpr bool HasLength(uint8_t marker) {
    return marker != kTem && marker != kSoi && marker != kEoi && !IsRestart(marker);
}

}  // namespace gpscard::jpeg_marker
