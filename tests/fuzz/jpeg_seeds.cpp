/*
 * Makes a fixed set of small JPEGs in memory by driving libjpeg's compressor once for each row of
 * a table. MakeJpegSeeds walks the table, and Encode sets up a compressor from a row, computes the
 * scanlines with Sample and returns the finished bytes. No randomness or outside input takes part,
 * so repeated calls with one libjpeg give equal pictures in the same order.
 */
#include "jpeg_seeds.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace gpscard::fuzz {
namespace {

struct SeedKind {
    const char* name;
    int width, height, components;
    bool progressive = false;
    bool fullChroma = false;  // 4:4:4 instead of libjpeg's default 4:2:0
    unsigned restartRows = 0;
    bool optimize = false;
    bool arithmetic = false;
};

// A pattern with edges and ramps, so that every coefficient band is used.
JSAMPLE Sample(int x, int y, int c) {
    // The sum wraps at 256: x = 4, y = 0, c = 0 gives 148 + 120 = 268, stored as 12.
    return static_cast<JSAMPLE>((x * 37 + y * 11 + c * 85 + ((x / 4 + y / 4) % 2) * 120) & 0xFF);
}

QByteArray Encode(const SeedKind& kind) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's own handler: a seed it refuses ends the generator loudly.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(kind.width);
    info.image_height = static_cast<JDIMENSION>(kind.height);
    info.input_components = kind.components;
    info.in_color_space = kind.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the colour space set above, and resets sampling, restart, coding and scan settings, so
    // the overrides have to come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    // Chroma already has factors of 1, so lowering luma from 2 to 1 gives all three components the
    // same resolution.
    if (kind.fullChroma) {
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    info.restart_in_rows = static_cast<int>(kind.restartRows);
    info.optimize_coding = kind.optimize ? TRUE : FALSE;
    info.arith_code = kind.arithmetic ? TRUE : FALSE;
    if (kind.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);

    std::vector<JSAMPLE> row(static_cast<size_t>(kind.width * kind.components));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < kind.width; ++x)
            for (int c = 0; c < kind.components; ++c)
                row[static_cast<size_t>(x * kind.components + c)] = Sample(x, y, c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library allocates the buffer, and its pointer and size are final only after
    // jpeg_finish_compress. The bytes are copied before the buffer is freed.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

}  // namespace

std::vector<JpegSeed> MakeJpegSeeds() {
    // New rows belong at the end: the card seeds pick pictures by index, and a geotag seed's
    // header depends on the picture's position.
    const SeedKind kinds[] = {
        {"baseline_colour", 16, 16, 3},
        {"baseline_colour_444_odd", 13, 7, 3, false, true},
        {"progressive_colour", 24, 8, 3, true},
        {"baseline_gray", 8, 8, 1},
        {"progressive_gray", 17, 5, 1, true},
        {"restart_optimized", 32, 16, 3, false, false, 1, true},
        {"arithmetic", 16, 8, 3, false, false, 0, false, true},
        {"one_pixel", 1, 1, 3},
    };
    std::vector<JpegSeed> seeds;
    for (const SeedKind& kind : kinds)
        seeds.push_back({QString::fromLatin1(kind.name) + QStringLiteral(".jpg"), Encode(kind)});
    return seeds;
}

}  // namespace gpscard::fuzz
