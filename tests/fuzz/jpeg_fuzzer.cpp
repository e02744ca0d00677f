// Feeds arbitrary bytes to the picture decoder, to the turning of the
// display picture and to the segment walker. Errors the program reports ("JPEG-Fehler #n", file
// errors) are expected; anything else (a crash, a sanitizer report, a leak, an escaping exception,
// a broken promise below) is a finding.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "pictures/jpeg_codec.h"
#include "pictures/jpeg_walker.h"
#include "pictures/picture_orientation.h"
#include "platform/core/platform_error.h"

namespace {

const QString kPicture = QStringLiteral("Scroll.jpg");

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "jpeg_fuzzer: %s\n", what);
    std::abort();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Broken("the picture file vanished");
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Broken("cannot write the picture file");
}

// The segments of a walk over `bytes` from `state`, checked on the way: each
// lies inside the bytes, after the one before, and starts with its marker.
std::vector<gpscard::JpegSegment> Walk(std::span<const uint8_t> bytes, gpscard::JpegWalkState state,
                                       gpscard::JpegWalkState* stoppedAt) {
    gpscard::JpegWalker walker(bytes, gpscard::JpegGaps::Refuse, state);
    std::vector<gpscard::JpegSegment> segments;
    uint64_t after = state.offset;
    while (const std::optional<gpscard::JpegSegment> segment = walker.Next()) {
        if (segment->offset < after || segment->end() > bytes.size() ||
            bytes[segment->offset] != 0xFF || bytes[segment->offset + 1] != segment->marker)
            Broken("a segment outside its place");
        after = segment->end();
        segments.push_back(*segment);
    }
    if (walker.stop() == gpscard::JpegWalkStop::None) Broken("a walk ended without a reason");
    if (stoppedAt) *stoppedAt = walker.state();
    return segments;
}

// A walk cut at half the bytes and taken up again over all of them finds
// what one walk finds.
void CheckWalk(std::span<const uint8_t> bytes) {
    const std::vector<gpscard::JpegSegment> whole = Walk(bytes, {}, nullptr);
    gpscard::JpegWalkState cut;
    std::vector<gpscard::JpegSegment> parts = Walk(bytes.first(bytes.size() / 2), {}, &cut);
    if (parts.size() < whole.size()) {
        const std::vector<gpscard::JpegSegment> rest = Walk(bytes, cut, nullptr);
        parts.insert(parts.end(), rest.begin(), rest.end());
    }
    if (parts.size() != whole.size()) Broken("a walk taken up again found other segments");
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].offset != whole[i].offset || parts[i].size != whole[i].size)
            Broken("a walk taken up again found other segments");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every input works on "Scroll.jpg" in a folder of its own.
    static QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) Broken("no working folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using gpscard::PlatformError;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckWalk({data, size});

    bool decodes = true;
    int width = 0, height = 0;
    try {
        const gpscard::DecodedJpeg decoded = gpscard::DecodeJpeg(data, size);
        width = decoded.bitmap.width;
        height = decoded.bitmap.height;
    } catch (const PlatformError&) {
        decodes = false;
    }

    WriteAll(kPicture, input);
    try {
        const QImage shown = gpscard::LoadJpegImage(kPicture);
        if (!decodes) Broken("the file decodes where the bytes did not");
        if (shown.width() != width || shown.height() != height)
            Broken("display size differs from the decoded size");
    } catch (const PlatformError&) {
        if (decodes) Broken("the bytes decode where the file did not");
    }

    // The length picks the mirroring, so that the bytes stay a plain JPEG.
    const bool mirror = size % 2 == 1;
    bool turned = false;
    try {
        gpscard::OrientPictureFile(kPicture, mirror);
        turned = true;
    } catch (const PlatformError&) {
        // A refused picture keeps its bytes.
        if (ReadAll(kPicture) != input) Broken("a failed turn changed the file");
    }
    if (turned) {
        if (!decodes) Broken("a picture turned that does not decode");
        try {
            const QImage shown = gpscard::LoadJpegImage(kPicture);
            if (shown.width() != width || shown.height() != height)
                Broken("the turned picture changed its size");
        } catch (const PlatformError&) {
            Broken("the turned picture does not decode");
        }
    }
    return 0;
}
