// Feeds arbitrary bytes to the picture decoder and to the turning of the
// display picture. Errors the program reports ("JPEG-Fehler #n", file errors)
// are expected; anything else (a crash, a sanitizer report, a leak, an
// escaping exception, a broken promise below) is a finding.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pictures/jpeg_codec.h"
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
