/*
 * Does the copying work with bare system calls, and raises a failed open, read, write, cut, link
 * or flush as BenchError. PictureRanges decodes the table of contents through ForEachTocEntry into
 * byte ranges; the picture writers then take those ranges and do not look at the table again.
 * Range i goes to the name FloorPictureName gives for i, whether the bytes come from memory or
 * from a device, so different ways of copying leave the same set of names behind.
 */
#include "io_floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "card/card_layout.h"
#include "harness.h"
#include "platform/core/raw_device.h"

namespace gpscard::bench {
namespace {

constexpr size_t kBlockBytes = 1 << 20;

// Owns one open descriptor for the length of a scope, so that a BenchError thrown in mid-copy
// still closes it. Copying is deleted because two owners would close the same number twice.
class Descriptor {
public:
    Descriptor(const QString& path, int flags)
        : fd_(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666)) {
        // When this throws, the object was never constructed and its destructor does not run, so
        // close is not called on -1.
        if (fd_ < 0) throw BenchError(QStringLiteral("cannot open ") + path);
    }
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// One write call may take only part of the data, so the loop goes on from where it stopped. A
// result of zero or less throws without another try; a size of 0 makes no call.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) throw BenchError(QStringLiteral("write failed"));
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Reads at explicit offsets and leaves the descriptor's own position alone. Reaching the end of
// the file before `size` bytes have come counts as a failure.
void PreadAll(int fd, char* data, size_t size, int64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n <= 0) throw BenchError(QStringLiteral("short read"));
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
}

// Sector n of an image held in memory: what the image holds of it.
void ReadImageSector(const QByteArray& image, int32_t n, uint8_t* buffer) {
    // Sectors are numbered from 1, so sector 1 starts at offset 0. A sector outside the image
    // leaves the buffer as it was, and one cut by the image's end fills only its front; callers
    // zero the buffer first.
    const int64_t offset = (int64_t{n} - 1) * kSectorSize;
    if (n < 1 || offset >= image.size()) return;
    const int64_t held = std::min<int64_t>(kSectorSize, image.size() - offset);
    std::memcpy(buffer, image.constData() + offset, static_cast<size_t>(held));
}

}  // namespace

void WriteFile(const QString& path, const char* data, size_t size) {
    const Descriptor out(path, O_WRONLY | O_CREAT | O_TRUNC);
    WriteAll(out.fd(), data, size);
}

void OverwriteFile(const QString& path, const char* data, size_t size) {
    // No O_TRUNC here, so the cut below is what removes an old tail: 60 bytes written over a file
    // of 100 would otherwise leave the last 40 in place.
    const Descriptor out(path, O_WRONLY | O_CREAT);
    WriteAll(out.fd(), data, size);
    if (::ftruncate(out.fd(), static_cast<off_t>(size)) != 0)
        throw BenchError(QStringLiteral("cannot cut ") + path);
}

void ForEachTocEntry(const QByteArray& image,
                     const std::function<void(int32_t, const TocEntry&)>& each) {
    std::array<uint8_t, kSectorSize> sector{};
    ReadImageSector(image, kMasterTocSector, sector.data());
    const MasterToc toc = DecodeMasterToc(sector.data());
    for (int32_t n = 1; n <= toc.EntryCount; ++n) {
        // The buffer is shared by all entries. Without this, an entry whose sector lies past the
        // image's end would be decoded from the bytes of the one before.
        sector.fill(0);
        const EntryLocation where = LocateEntry(n);
        ReadImageSector(image, where.sector, sector.data());
        each(n, DecodeTocEntry(sector.data(), where.slot));
    }
}

std::vector<PictureRange> PictureRanges(const QByteArray& image) {
    std::vector<PictureRange> pictures;
    ForEachTocEntry(image, [&](int32_t, const TocEntry& entry) {
        if (entry.FolderName != QByteArrayLiteral("BILDER")) return;
        // The last sector counts by its used bytes less one. StartSector 10, EndSector 12 and
        // EndSegmentBytes 101 give two whole sectors plus 100 bytes, starting ten sectors into the
        // image.
        pictures.push_back({int64_t{entry.StartSector} * kSectorSize,
                            (int64_t{entry.EndSector} - entry.StartSector) * kSectorSize +
                                entry.EndSegmentBytes - 1});
    });
    return pictures;
}

QString FloorPictureName(const QString& folder, size_t i) {
    // Padded to five digits, so that names sort in picture order: 7 gives floor_00007.jpg.
    return QDir(folder).filePath(QStringLiteral("floor_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
}

void WritePicturesFromMemory(const QByteArray& image, const std::vector<PictureRange>& pictures,
                             const QString& folder) {
    for (size_t i = 0; i < pictures.size(); ++i)
        WriteFile(FloorPictureName(folder, i), image.constData() + pictures[i].offset,
                  static_cast<size_t>(pictures[i].bytes));
}

namespace {

// One write into a file made without a name in `folder`, linked as `path`.
void WriteUnnamedFile(const QByteArray& folder, const QString& path, const char* data,
                      size_t size) {
    // O_TMPFILE takes the folder, not a file name, and needs a file system that supports it.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) throw BenchError(QStringLiteral("no unnamed file in ") + QFile::decodeName(folder));
    WriteAll(fd, data, size);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const QByteArray name = QFile::encodeName(path);
    const bool linked =
        ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
    ::close(fd);
    if (!linked) throw BenchError(QStringLiteral("cannot link ") + path);
}

}  // namespace

void WriteUnnamedPicturesFromMemory(const QByteArray& image,
                                    const std::vector<PictureRange>& pictures,
                                    const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    for (size_t i = 0; i < pictures.size(); ++i)
        WriteUnnamedFile(dir, FloorPictureName(folder, i), image.constData() + pictures[i].offset,
                         static_cast<size_t>(pictures[i].bytes));
}

void CopyPicturesFromDevice(const QString& device, const std::vector<PictureRange>& pictures,
                            const QString& folder, FloorFiles files) {
    const Descriptor in(device, O_RDONLY);
    const QByteArray dir = QFile::encodeName(folder);
    std::vector<char> buffer;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto bytes = static_cast<size_t>(pictures[i].bytes);
        // The buffer only grows, so after the largest picture so far no further allocation is
        // made.
        if (buffer.size() < bytes) buffer.resize(bytes);
        PreadAll(in.fd(), buffer.data(), bytes, pictures[i].offset);
        if (files == FloorFiles::Unnamed)
            WriteUnnamedFile(dir, FloorPictureName(folder, i), buffer.data(), bytes);
        else
            WriteFile(FloorPictureName(folder, i), buffer.data(), bytes);
    }
}

void CopyDeviceInBlocks(const QString& device, int64_t bytes, const QString& to) {
    const Descriptor in(device, O_RDONLY);
    const Descriptor out(to, O_WRONLY | O_CREAT | O_TRUNC);
    std::unique_ptr<char[]> block(new char[kBlockBytes]);
    for (int64_t offset = 0; offset < bytes;) {
        // The last block is cut to what remains: 2.5 MiB is asked for as 1, 1 and 0.5 MiB.
        const size_t want = static_cast<size_t>(std::min<int64_t>(kBlockBytes, bytes - offset));
        const ssize_t got = ::pread(in.fd(), block.get(), want, static_cast<off_t>(offset));
        if (got <= 0) throw BenchError(QStringLiteral("short read of ") + device);
        WriteAll(out.fd(), block.get(), static_cast<size_t>(got));
        // Advances by what came, not by what was asked for, so a short read leaves no gap in the
        // copy.
        offset += got;
    }
    if (::fsync(out.fd()) != 0) throw BenchError(QStringLiteral("cannot flush ") + to);
}

}  // namespace gpscard::bench
