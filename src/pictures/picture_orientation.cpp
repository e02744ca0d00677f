#include "pictures/picture_orientation.h"

#include <QFile>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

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

// Mirrored, when asked; the flip is left to whoever reads the rows: taken
// from the bottom up, they are the turned picture.
DecodedJpeg Mirrored(DecodedJpeg decoded, bool mirror) {
    if (mirror) decoded.bitmap = MirrorBitmapHorizontally(std::move(decoded.bitmap));
    return decoded;
}

// Only the display file is turned, and it is rewritten at every step of the
// browser: replace it in place.
void ReplaceFile(const QString& path, const QByteArray& bytes) {
    OutputFile file(path, OutputFile::Replace::InPlace);
    const bool written = file.Write(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!file.Close() || !written) throw FileWriteError(path);
}

// Encodes the turned picture and puts it in the file; encoded in full before
// the file is touched, so a failure leaves it as it was.
void WriteTurned(const QString& path, const DecodedJpeg& decoded) {
    ReplaceFile(path, EncodeJpegRgb(decoded.bitmap, decoded.progressive, RowOrder::BottomUp));
}

// Runs `side` on a second thread while `main` runs on this one, and joins it
// before returning, also when main throws. When no thread can be had, side
// runs here after main.
template <typename Side, typename Main>
void RunAlongside(Side& side, Main main) {
    std::optional<std::jthread> thread;
    try {
        thread.emplace(std::ref(side));
    } catch (const std::system_error&) {
        // No thread to be had: side runs below.
    }
    main();
    if (!thread) side();
}

}  // namespace

void OrientPictureFile(const QString& path, bool mirror) {
    WriteTurned(path, Mirrored(DecodeJpegFile(path), mirror));
}

QImage TurnPictureForDisplay(const uint8_t* data, size_t size, bool mirror, int boxWidth,
                             int boxHeight, const std::function<void(const QByteArray&)>& write) {
    const DecodedJpeg decoded = Mirrored(DecodeJpeg(data, size), mirror);
    const Bitmap& bitmap = decoded.bitmap;
    const int eighths = FillScaleEighths(bitmap.width, bitmap.height, boxWidth, boxHeight);
    // The shrink for display and the encoding only read the pixels, so they
    // run side by side; the shrink's own error goes on after the write's.
    Bitmap shown;
    std::exception_ptr shrinkError;
    auto shrink = [&]() noexcept {
        try {
            shown = ShrinkForDisplay(bitmap, eighths, RowOrder::BottomUp);
        } catch (...) {
            shrinkError = std::current_exception();
        }
    };
    RunAlongside(shrink, [&] {
        write(EncodeJpegRgb(decoded.bitmap, decoded.progressive, RowOrder::BottomUp));
    });
    if (shrinkError) std::rethrow_exception(shrinkError);
    return ToQImage(std::move(shown));
}

QImage LoadJpegImage(const QString& path) {
    return ToQImage(std::move(DecodeJpegFile(path, DecodeJpegForDisplay).bitmap));
}

QImage DecodeJpegImageToFill(const uint8_t* data, size_t size, int boxWidth, int boxHeight) {
    return ToQImage(DecodeJpegToFill(data, size, boxWidth, boxHeight).bitmap);
}

}  // namespace gpscard
