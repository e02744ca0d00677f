#include "pictures/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "pictures/display_scale.h"
#include "pictures/jpeg_scans.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

constexpr int kGrayPaletteColours = 236;
constexpr int kQuality = 90;
// A header of a few bytes may claim up to 65500 x 65500 pixels, which libjpeg
// would fill with gray at the cost of gigabytes and minutes. Pictures of more
// than 2^24 pixels (4096 x 4096), far beyond any picture logger's camera, are
// refused the way libjpeg refuses one past its own dimension limit.
constexpr uint64_t kMaxPixels = uint64_t{1} << 24;
// Each scan of a progressive JPEG passes over the whole picture again, and a
// few bytes make a scan: a file that repeats one scan thousands of times holds
// the window for minutes. A camera writes about ten. What a picture may cost
// is its scans times its pixels: 2^30 of them take well under a second here
// (64 scans at 4096 x 4096, 1000 at 1024 x 1024); no more than 1000 scans
// however small the picture.
constexpr int kMaxScans = 1000;
constexpr uint64_t kMaxScanPixels = uint64_t{1} << 30;

int ScanLimit(uint64_t pixels) {
    return static_cast<int>(
        std::min<uint64_t>(kMaxScans, kMaxScanPixels / std::max<uint64_t>(pixels, 1)));
}

// libjpeg's default error_exit ends the process, and a C++ exception must not
// unwind through its C frames. A fatal error therefore longjmps back to
// RunGuarded, and the caller, outside libjpeg, throws.
struct ErrorManager {
    jpeg_error_mgr pub;  // first, so libjpeg's pointer to it converts back
    std::jmp_buf jump;
    int code;
};

[[noreturn]] void OnFatalError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Read here: later trace messages overwrite msg_code.
    manager->code = manager->pub.msg_code;
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    // Warnings are ignored, only counted as libjpeg's own handler would.
    if (level < 0) ++cinfo->err->num_warnings;
}

void InitErrorManager(ErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = OnFatalError;
    manager.pub.emit_message = OnMessage;
    manager.code = 0;
}

// Runs one step of libjpeg calls; false when a fatal error cut it short. The
// step must own nothing with a destructor, since the longjmp skips it.
bool RunGuarded(ErrorManager& manager, void (*step)(void*), void* context) {
    if (setjmp(manager.jump) != 0) return false;
    step(context);
    return true;
}

// Raises a fatal error through libjpeg's own error path.
void Fail(j_common_ptr info, int code) {
    info->err->msg_code = code;
    info->err->error_exit(info);
}

template <typename Step>
void Guarded(ErrorManager& manager, Step& step) {
    auto call = [](void* context) { (*static_cast<Step*>(context))(); };
    if (!RunGuarded(manager, call, &step)) throw JpegError(manager.code);
}

// The decompressor and its error manager; destroyed on every path, also
// after a fatal error (jpeg_destroy copes with a half-made object).
class Decompressor {
public:
    Decompressor() {
        InitErrorManager(errors_);
        info_.err = &errors_.pub;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    j_decompress_ptr info() { return &info_; }
    template <typename Step>
    void Run(Step step) {
        Guarded(errors_, step);
    }

private:
    jpeg_decompress_struct info_{};
    ErrorManager errors_{};
};

class Compressor {
public:
    Compressor() {
        InitErrorManager(errors_);
        info_.err = &errors_.pub;
    }
    ~Compressor() {
        jpeg_destroy_compress(&info_);
        std::free(output_);  // jpeg_mem_dest's buffer belongs to the caller
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    j_compress_ptr info() { return &info_; }
    unsigned char** output() { return &output_; }
    unsigned long* outputSize() { return &outputSize_; }
    template <typename Step>
    void Run(Step step) {
        Guarded(errors_, step);
    }

private:
    jpeg_compress_struct info_{};
    ErrorManager errors_{};
    unsigned char* output_ = nullptr;
    unsigned long outputSize_ = 0;
};

std::vector<Rgb> ReadPalette(j_decompress_ptr info) {
    std::vector<Rgb> palette(static_cast<size_t>(info->actual_number_of_colors));
    const bool gray = info->out_color_components == 1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint8_t first = info->colormap[0][i];
        palette[i] = gray ? Rgb{first, first, first}
                          : Rgb{first, info->colormap[1][i], info->colormap[2][i]};
    }
    return palette;
}

std::vector<JSAMPROW> RowPointers(Bitmap& bitmap) {
    std::vector<JSAMPROW> rows(static_cast<size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) rows[static_cast<size_t>(y)] = bitmap.Row(y);
    return rows;
}

// 0xffRRGGBB words in memory order, with the filler set to 0xff.
constexpr J_COLOR_SPACE kDisplayColourSpace =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

DecodedJpeg Decode(const uint8_t* data, size_t size, bool forDisplay, int boxWidth = 0,
                   int boxHeight = 0, int longEdge = 0) {
    Decompressor decompressor;
    j_decompress_ptr info = decompressor.info();
    bool progressive = false;
    // The memory source already rejects an empty buffer, so it runs guarded.
    decompressor.Run([&] {
        jpeg_create_decompress(info);
        jpeg_mem_src(info, data, static_cast<unsigned long>(size));
        jpeg_read_header(info, TRUE);
        progressive = jpeg_has_multiple_scans(info);
        // Counted in the bytes, so that such a file is refused before a
        // single pass over the picture, with the code libjpeg gives a
        // progression it can't decode.
        const int scanLimit = ScanLimit(uint64_t{info->image_width} * info->image_height);
        if (progressive && CountJpegScans(data, size, scanLimit) > scanLimit)
            Fail(reinterpret_cast<j_common_ptr>(info), JERR_BAD_PROGRESSION);
        if (info->jpeg_color_space == JCS_GRAYSCALE) {
            info->quantize_colors = TRUE;
            info->desired_number_of_colors = kGrayPaletteColours;
        } else {
            info->out_color_space = forDisplay ? kDisplayColourSpace : JCS_RGB;
        }
        if (uint64_t{info->image_width} * info->image_height > kMaxPixels)
            Fail(reinterpret_cast<j_common_ptr>(info), JERR_IMAGE_TOO_BIG);
        if (longEdge > 0) {
            const bool wide = info->image_width >= info->image_height;
            boxWidth = wide ? longEdge : 1;
            boxHeight = wide ? 1 : longEdge;
        }
        info->scale_num = static_cast<unsigned>(
            FillScaleEighths(static_cast<int>(info->image_width),
                             static_cast<int>(info->image_height), boxWidth, boxHeight));
        info->scale_denom = 8;
        jpeg_start_decompress(info);
    });

    DecodedJpeg decoded;
    decoded.progressive = progressive;
    const int bitsPerPixel = info->output_components * 8;
    decoded.bitmap = MakeBitmapToFill(static_cast<int>(info->output_width),
                                      static_cast<int>(info->output_height), bitsPerPixel);
    if (info->quantize_colors) decoded.bitmap.palette = ReadPalette(info);

    // Scanlines land straight in the bitmap's rows.
    std::vector<JSAMPROW> rows = RowPointers(decoded.bitmap);
    decompressor.Run([&] {
        while (info->output_scanline < info->output_height) {
            jpeg_read_scanlines(info, rows.data() + info->output_scanline,
                                info->output_height - info->output_scanline);
        }
        jpeg_finish_decompress(info);
    });
    return decoded;
}

struct CleanDecode {
    j_decompress_ptr info;
    const uint8_t* data;
    size_t size;
    int scaleEighths;
    std::vector<JSAMPLE>* row;
};

void StartCleanDecode(CleanDecode& d) {
    j_decompress_ptr info = d.info;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, d.data, static_cast<unsigned long>(d.size));
    jpeg_read_header(info, TRUE);
    const uint64_t pixels = uint64_t{info->image_width} * info->image_height;
    if (pixels > kMaxPixels) Fail(reinterpret_cast<j_common_ptr>(info), JERR_IMAGE_TOO_BIG);
    const int scanLimit = ScanLimit(pixels);
    if (jpeg_has_multiple_scans(info) && CountJpegScans(d.data, d.size, scanLimit) > scanLimit)
        Fail(reinterpret_cast<j_common_ptr>(info), JERR_BAD_PROGRESSION);
    // Only the lines are wanted, not their colours.
    info->out_color_space = JCS_GRAYSCALE;
    info->scale_num = static_cast<unsigned>(std::clamp(d.scaleEighths, 1, 8));
    info->scale_denom = 8;
    info->dct_method = JDCT_IFAST;
    info->do_fancy_upsampling = FALSE;
    jpeg_start_decompress(info);
    d.row->resize(size_t{info->output_width} * size_t(info->output_components));
}

void FinishCleanDecode(CleanDecode& d) {
    JSAMPROW row = d.row->data();
    while (d.info->output_scanline < d.info->output_height) jpeg_read_scanlines(d.info, &row, 1);
    jpeg_finish_decompress(d.info);
}

}  // namespace

bool DecodesClean(const uint8_t* data, size_t size, int scaleEighths) {
    if (size == 0) return false;
    Decompressor decompressor;
    std::vector<JSAMPLE> row;
    CleanDecode d{decompressor.info(), data, size, scaleEighths, &row};
    try {
        decompressor.Run([&] { StartCleanDecode(d); });
        decompressor.Run([&] { FinishCleanDecode(d); });
    } catch (const PlatformError&) {
        return false;
    }
    return d.info->err->num_warnings == 0;
}

DecodedJpeg DecodeJpeg(const uint8_t* data, size_t size) { return Decode(data, size, false); }

DecodedJpeg DecodeJpegForDisplay(const uint8_t* data, size_t size) {
    return Decode(data, size, true);
}

DecodedJpeg DecodeJpegToFill(const uint8_t* data, size_t size, int boxWidth, int boxHeight) {
    return Decode(data, size, true, boxWidth, boxHeight);
}

DecodedJpeg DecodeJpegToLongEdge(const uint8_t* data, size_t size, int longEdge) {
    return Decode(data, size, true, 0, 0, longEdge);
}

QByteArray EncodeJpegRgb(const Bitmap& bitmap, bool progressive, RowOrder order) {
    if (bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 24)
        throw std::invalid_argument("EncodeJpegRgb: 8 or 24 bits per pixel only");

    Compressor compressor;
    j_compress_ptr info = compressor.info();
    compressor.Run([&] {
        jpeg_create_compress(info);
        jpeg_mem_dest(info, compressor.output(), compressor.outputSize());
        info->image_width = static_cast<JDIMENSION>(bitmap.width);
        info->image_height = static_cast<JDIMENSION>(bitmap.height);
        info->input_components = 3;
        info->in_color_space = JCS_RGB;
        jpeg_set_defaults(info);
        jpeg_set_quality(info, kQuality, TRUE);
        if (progressive) jpeg_simple_progression(info);
        jpeg_start_compress(info, TRUE);
    });

    // The bitmap's row shown at line y of the picture.
    const auto row = [&](JDIMENSION y) {
        const int line = static_cast<int>(y);
        return bitmap.Row(order == RowOrder::TopDown ? line : bitmap.height - 1 - line);
    };
    if (bitmap.bitsPerPixel == 24) {
        // libjpeg only reads the rows; its API just isn't const.
        std::vector<JSAMPROW> rows(static_cast<size_t>(bitmap.height));
        for (JDIMENSION y = 0; y < rows.size(); ++y) rows[y] = const_cast<JSAMPROW>(row(y));
        compressor.Run([&] {
            while (info->next_scanline < info->image_height) {
                jpeg_write_scanlines(info, rows.data() + info->next_scanline,
                                     info->image_height - info->next_scanline);
            }
            jpeg_finish_compress(info);
        });
    } else {
        // 8 bits go to RGB through the palette one row at a time; an index
        // past the palette gives black.
        std::vector<Rgb> lookup(256);
        std::copy_n(bitmap.palette.begin(), std::min<size_t>(bitmap.palette.size(), 256),
                    lookup.begin());
        std::vector<JSAMPLE> line(static_cast<size_t>(bitmap.width) * 3);
        compressor.Run([&] {
            JSAMPROW converted = line.data();
            while (info->next_scanline < info->image_height) {
                const uint8_t* source = row(info->next_scanline);
                for (int x = 0; x < bitmap.width; ++x) {
                    const Rgb& colour = lookup[source[x]];
                    line[3 * static_cast<size_t>(x)] = colour.r;
                    line[3 * static_cast<size_t>(x) + 1] = colour.g;
                    line[3 * static_cast<size_t>(x) + 2] = colour.b;
                }
                jpeg_write_scanlines(info, &converted, 1);
            }
            jpeg_finish_compress(info);
        });
    }
    return QByteArray(reinterpret_cast<const char*>(*compressor.output()),
                      static_cast<qsizetype>(*compressor.outputSize()));
}

}  // namespace gpscard
