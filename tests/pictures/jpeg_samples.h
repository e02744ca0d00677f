#pragma once

// Pictures the picture tests make for themselves, and a look at a JPEG's
// header that goes to libjpeg directly rather than through the code under test.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <jpeglib.h>

#include "pictures/bitmap.h"
#include "pictures/jpeg_codec.h"

namespace gpscard::samples {

// Four flat quadrants of clearly different colours, each with a gentle ramp
// so that the order of columns and rows inside a quadrant shows as well.
// Sizes that are multiples of 16 keep the quadrant edges on block borders,
// where re-encoding loses least.
inline Rgb QuadrantColour(int x, int y, int width, int height) {
    static const Rgb kCorners[4] = {{220, 40, 40}, {40, 200, 40}, {40, 40, 220}, {230, 220, 40}};
    const bool right = x >= width / 2;
    const bool lower = y >= height / 2;
    const Rgb base = kCorners[(lower ? 2 : 0) + (right ? 1 : 0)];
    const int rampX = (x % (width / 2)) * 32 / (width / 2);
    const int rampY = (y % (height / 2)) * 32 / (height / 2);
    auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return {clamp(base.r - rampX), clamp(base.g + rampY), clamp(base.b + rampX - rampY)};
}

inline Bitmap QuadrantBitmap(int width, int height) {
    Bitmap bitmap = MakeBitmap(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = QuadrantColour(x, y, width, height);
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
    }
    return bitmap;
}

inline uint8_t GrayLevel(int x, int y, int width, int height) {
    static const int kCorners[4] = {30, 110, 170, 240};
    const int base = kCorners[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
    return static_cast<uint8_t>(base - (x % (width / 2)) * 20 / (width / 2));
}

struct ErrorJump {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

inline void JumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

inline void IgnoreMessage(j_common_ptr, int) {}

// A one-component JPEG of the gray pattern, written with libjpeg itself.
inline QByteArray GrayscaleJpeg(int width, int height, bool progressive) {
    std::vector<JSAMPLE> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = GrayLevel(x, y, width, height);
    jpeg_compress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpOnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    volatile bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 95, TRUE);
        if (progressive) jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(info.next_scanline) * width;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        ok = true;
    }
    jpeg_destroy_compress(&info);
    QByteArray bytes =
        ok ? QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size))
           : QByteArray();
    std::free(buffer);
    return bytes;
}

struct HeaderInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool progressive = false;
};

// The header of a JPEG as libjpeg reads it; nothing when it isn't one.
inline std::optional<HeaderInfo> ReadHeader(const QByteArray& bytes) {
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpOnError;
    errors.pub.emit_message = IgnoreMessage;
    HeaderInfo header;
    volatile bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        header.width = static_cast<int>(info.image_width);
        header.height = static_cast<int>(info.image_height);
        header.components = info.num_components;
        header.colorSpace = info.jpeg_color_space;
        header.progressive = jpeg_has_multiple_scans(&info);
        ok = true;
    }
    jpeg_destroy_decompress(&info);
    return ok ? std::optional<HeaderInfo>(header) : std::nullopt;
}

inline QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline DecodedJpeg Decode(const QByteArray& bytes) {
    return DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()));
}

// The colour of a pixel of an 8- or 24-bit bitmap.
inline Rgb PixelColour(const Bitmap& bitmap, int x, int y) {
    const uint8_t* row = bitmap.Row(y);
    if (bitmap.bitsPerPixel == 8)
        return row[x] < bitmap.palette.size() ? bitmap.palette[row[x]] : Rgb{};
    return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

// The largest channel difference between a(x, y) and b(map(x, y)) over the
// pixels of a (only its first rows, when given), both of the same size. Pixels within two of the
// middle lines are left out: there the colour subsampling blurs the quadrant edges by far more than
// the coding loss elsewhere.
template <typename Map>
int MaxDifference(const Bitmap& a, const Bitmap& b, Map map, int rows = -1) {
    auto nearMiddle = [](int v, int size) { return std::abs(2 * v + 1 - size) <= 8; };
    int worst = 0;
    const int last = rows < 0 ? a.height : std::min(rows, a.height);
    for (int y = 0; y < last; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (nearMiddle(x, a.width) || nearMiddle(y, a.height)) continue;
            const auto [bx, by] = map(x, y);
            const Rgb p = PixelColour(a, x, y);
            const Rgb q = PixelColour(b, bx, by);
            worst =
                std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return worst;
}

}  // namespace gpscard::samples
