#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "card/card_layout.h"

namespace gpscard::bench {

// The plainest fast way of the work the copying commands do, for their
// floors.

// Where one picture lies in a card: its bytes as "Bilder lesen" copies them.
struct PictureRange {
    int64_t offset = 0;
    int64_t bytes = 0;
};

// Every entry of a card image, decoded by the program's own reader (for the
// bench's setup and checks, never inside a floor's timing).
void ForEachTocEntry(const QByteArray& image,
                     const std::function<void(int32_t, const TocEntry&)>& each);

// Every "BILDER" entry of a card image, in entry order.
std::vector<PictureRange> PictureRanges(const QByteArray& image);

// Writes `size` bytes into `path` with one write, made or cut to nothing
// first.
void WriteFile(const QString& path, const char* data, size_t size);
// The same over the bytes of a file that stays: written from its start,
// then cut to `size`. A file rewritten at every step costs less so than
// cut to nothing first, whose pages and blocks would be given up and taken
// again.
void OverwriteFile(const QString& path, const char* data, size_t size);

// The file the floors write for picture i (from 0) in `folder`.
QString FloorPictureName(const QString& folder, size_t i);

// Writes each picture from the image in memory into a file of its own, one
// write each.
void WritePicturesFromMemory(const QByteArray& image, const std::vector<PictureRange>& pictures,
                             const QString& folder);

// The same into files made without a name and linked under it when
// complete, as the program makes its files.
void WriteUnnamedPicturesFromMemory(const QByteArray& image,
                                    const std::vector<PictureRange>& pictures,
                                    const QString& folder);

// How a floor makes its files: under their names at once, or without a
// name and linked under it when complete, as the program makes its files.
enum class FloorFiles { Plain, Unnamed };

// Reads each picture from the device with one pread and writes it into a
// file of its own with one write.
void CopyPicturesFromDevice(const QString& device, const std::vector<PictureRange>& pictures,
                            const QString& folder, FloorFiles files);

// Copies the first `bytes` of the device into `to` as dd bs=1M conv=fsync
// does: a read of 1 MiB, a write of what came, and the file flushed to the
// disk at the end, as "Image erstellen" flushes its image.
void CopyDeviceInBlocks(const QString& device, int64_t bytes, const QString& to);

}  // namespace gpscard::bench
