/*
 * Decodes, sizes and encodes JPEG pictures with direct libjpeg calls, from memory to memory. Both
 * readers share StartReading, which leaves the decoder with its header parsed and nothing
 * decompressed, so that options can still be set. Pixels pass between BareDecode and BareEncode as
 * packed RGB rows, three bytes a pixel with no padding.
 */
#include "floors.h"

#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace gpscard::bench {

namespace {

// A decoder over the picture's bytes, its header read.
void StartReading(jpeg_decompress_struct& info, jpeg_error_mgr& errors, const QByteArray& jpeg) {
    // The standard handler ends the process on a fatal error, so callers see no exception. The
    // decoder reads straight from `jpeg`, which must outlive it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
}

}  // namespace

RawPicture BareDecode(const QByteArray& jpeg, int eighths, bool fast) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    StartReading(info, errors, jpeg);
    RawPicture picture;
    // True for any file of several scans, a sequential one included.
    picture.progressive = jpeg_has_multiple_scans(&info);
    info.out_color_space = JCS_RGB;
    // The scale must be set before jpeg_start_decompress, which derives the output size from it,
    // rounded up: 1601 pixels at 1 eighth give 201.
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    if (fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    picture.rgb.resize(stride * static_cast<size_t>(picture.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.rgb.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

std::pair<int, int> BareSize(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    StartReading(info, errors, jpeg);
    const std::pair<int, int> size{static_cast<int>(info.image_width),
                                   static_cast<int>(info.image_height)};
    // No decompression was started, so there is none to finish first.
    jpeg_destroy_decompress(&info);
    return size;
}

QByteArray BareEncode(const RawPicture& picture, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null, libjpeg allocates the buffer and may replace it as it grows. Pointer and
    // size hold once jpeg_finish_compress has run, and the buffer is then ours to free.
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_mem_dest(&info, &output, &outputSize);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(picture.rgb.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(output), static_cast<qsizetype>(outputSize));
    std::free(output);
    return bytes;
}

}  // namespace gpscard::bench
