#include "pictures/picture_orientation.h"

#include <QFile>

#include "pictures/display_scale.h"
#include "pictures/jpeg_codec.h"
#include "platform/core/output_file.h"
#include "platform/core/platform_error.h"

namespace gpscard {
namespace {

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileOpenError(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw FileOpenError(path);
    return bytes;
}

DecodedJpeg DecodeJpegFile(const QString& path,
                           DecodedJpeg (*decode)(const uint8_t*, size_t) = DecodeJpeg) {
    const QByteArray bytes = ReadWholeFile(path);
    return decode(reinterpret_cast<const uint8_t*>(bytes.constData()),
                  static_cast<size_t>(bytes.size()));
}

// Only the display file is turned, and it is rewritten at every step of the
// browser: replace it in place.
void ReplaceFile(const QString& path, const QByteArray& bytes) {
    OutputFile file(path, OutputFile::Replace::InPlace);
    const bool written = file.Write(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!file.Close() || !written) throw FileWriteError(path);
}

// Turns the file and hands back the turned pixels.
Bitmap TurnFile(const QString& path, bool mirror) {
    DecodedJpeg decoded = DecodeJpegFile(path);
    FlipBitmapVertically(decoded.bitmap);
    if (mirror) decoded.bitmap = MirrorBitmapHorizontally(std::move(decoded.bitmap));
    // Encoded in full before the file is touched, so a failure leaves it as it was.
    const QByteArray encoded = EncodeJpegRgb(decoded.bitmap, decoded.progressive);
    ReplaceFile(path, encoded);
    return std::move(decoded.bitmap);
}

}  // namespace

void OrientPictureFile(const QString& path, bool mirror) { TurnFile(path, mirror); }

QImage OrientPictureFileForDisplay(const QString& path, bool mirror, int boxWidth, int boxHeight) {
    const Bitmap turned = TurnFile(path, mirror);
    return ToQImage(ShrinkForDisplay(
        turned, FillScaleEighths(turned.width, turned.height, boxWidth, boxHeight)));
}

QImage LoadJpegImage(const QString& path) {
    return ToQImage(std::move(DecodeJpegFile(path, DecodeJpegForDisplay).bitmap));
}

QImage LoadJpegImageToFill(const QString& path, int boxWidth, int boxHeight) {
    const QByteArray bytes = ReadWholeFile(path);
    return ToQImage(DecodeJpegToFill(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     static_cast<size_t>(bytes.size()), boxWidth, boxHeight)
                        .bitmap);
}

}  // namespace gpscard
