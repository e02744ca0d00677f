#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace gpscard::bench {

// What each command is measured against: the same work done the plainest
// way, without the form.

// The entry commands' floors are in plain_format.h.

// libjpeg with nothing around it, in memory.
struct RawPicture {
    int width = 0;
    int height = 0;
    bool progressive = false;
    std::vector<uint8_t> rgb;
};
// At `eighths` / 8 of the size (libjpeg's scale_num over 8) when asked.
// `fast`: libjpeg's fastest inverse DCT and plain upsampling, the least
// work a decode for a thumbnail needs.
RawPicture BareDecode(const QByteArray& jpeg, int eighths = 8, bool fast = false);
// The picture's width and height, from its header alone.
std::pair<int, int> BareSize(const QByteArray& jpeg);
// Quality 90, baseline-compatible tables, progressive when asked.
QByteArray BareEncode(const RawPicture& picture, bool progressive);

}  // namespace gpscard::bench
