#pragma once

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace gpscard {

// Turns the JPEG file at path over in place: flipped top to bottom, and
// mirrored left to right as well when mirror is set. The result is a colour
// JPEG at quality 90, progressive exactly when the file was. A file that
// can't be read raises "Datei %s kann nicht geöffnet werden", a picture
// libjpeg rejects "JPEG-Fehler #%d"; either way the file keeps its bytes.
void OrientPictureFile(const QString& path, bool mirror);

// OrientPictureFile for a picture whose bytes the caller holds (data, size):
// `write` gets the turned JPEG, the bytes OrientPictureFile would put in the
// file, and is not called when the picture can't be turned. Handed back are
// the turned pixels for display: those just encoded, not the JPEG decoded
// again, shrunk to the smallest of the decoder's scales that still covers a
// box of boxWidth x boxHeight. They differ from the JPEG's by the encoding's
// loss alone.
QImage TurnPictureForDisplay(const uint8_t* data, size_t size, bool mirror, int boxWidth,
                             int boxHeight, const std::function<void(const QByteArray&)>& write);

// The JPEG file at path decoded for display: the colours OrientPictureFile
// decodes, a colour picture in 32-bit pixels, which paint without a
// conversion. Raises the same errors.
QImage LoadJpegImage(const QString& path);
// JPEG bytes decoded as LoadJpegImage decodes a file, at the smallest of the
// decoder's scales that still covers a box of boxWidth x boxHeight.
QImage DecodeJpegImageToFill(const uint8_t* data, size_t size, int boxWidth, int boxHeight);

}  // namespace gpscard
