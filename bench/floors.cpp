#include "floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "card/card_layout.h"
#include "card/sector_source.h"
#include "harness.h"
#include "platform/core/output_file.h"
#include "platform/core/raw_device.h"
#include "track/track_format.h"

namespace gpscard::bench {
namespace {

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

int OpenOrFail(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0) throw BenchError(QStringLiteral("cannot open ") + path);
    return fd;
}

void WriteAllOrFail(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) throw BenchError(QStringLiteral("write failed"));
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Calls `each` with every entry of the image, decoded as the TOC entry
// command decodes it, after the Master-TOC.
template <typename Each>
MasterToc ForEachEntry(const QByteArray& image, Each each) {
    std::array<uint8_t, kSectorSize> sector{};
    ReadImageSector(image, kMasterTocSector, sector.data());
    const MasterToc toc = DecodeMasterToc(sector.data());
    for (int32_t n = 1; n <= toc.EntryCount; ++n) {
        sector.fill(0);
        const EntryLocation where = LocateEntry(n);
        ReadImageSector(image, where.sector, sector.data());
        each(n, DecodeTocEntry(sector.data(), where.slot));
    }
    return toc;
}

}  // namespace

TrackLines DecodeAndFormatTrack(const QByteArray& image) {
    TrackLines lines;
    std::array<uint8_t, kSectorSize> master{};
    ReadImageSector(image, kMasterTocSector, master.data());
    lines.report += MasterTocReport(DecodeMasterToc(master.data()));
    lines.gpx += GpxHeaderLines();
    ForEachEntry(image, [&](int32_t, TocEntry entry) {
        lines.report += TocEntryReport(entry);
        entry.Hour = ConvertHour(entry.Hour, true, false);
        if (EntryGivesPoint(entry.FolderName, entry.East)) {
            lines.gpx += GpxPointLines(entry.North, entry.East, entry.Altitude);
            lines.table +=
                TableLine(entry.Hour, entry.Minute, entry.North, entry.East, entry.Altitude);
        }
    });
    lines.gpx += GpxFooterLines();
    return lines;
}

QByteArrayList DecodeAndFormatListing(const QByteArray& image) {
    QByteArrayList lines;
    ForEachEntry(image, [&](int32_t n, const TocEntry& entry) {
        lines += QByteArrayLiteral("TOC-Eintrag: ") + QByteArray::number(n);
        lines += TocEntryReport(entry);
        lines += QByteArray();
        lines += QByteArray();
    });
    return lines;
}

void WriteLines(const QByteArrayList& lines, const QString& to) {
    const QByteArray bytes = JoinLinesCrLf(lines);
    FdCloser out{OpenOrFail(to, O_WRONLY | O_CREAT | O_TRUNC)};
    WriteAllOrFail(out.fd, bytes.constData(), static_cast<size_t>(bytes.size()));
}

RawPicture BareDecode(const QByteArray& jpeg, int eighths) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    RawPicture picture;
    picture.progressive = jpeg_has_multiple_scans(&info);
    info.out_color_space = JCS_RGB;
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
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

QByteArray BareEncode(const RawPicture& picture, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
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
