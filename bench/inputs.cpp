/*
 * Makes the bench's input files and reads them back. MakeInputs writes every card and photo under
 * the names that the Inputs methods build, so makers and readers agree on a path by calling the
 * same method. Contents come from seeded noise and synthetic photos, which makes each run produce
 * the same pixels and bytes to encode. Large cards are kept cheap by writing their tables and
 * leaving the picture sectors as holes. A failed write throws BenchError and leaves the files made
 * before it in place.
 */
#include "inputs.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fixtures/card_image_builder.h"
#include "harness.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_codec.h"

namespace gpscard::bench {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

QString Inputs::PicturesCard() const { return dir + QStringLiteral("/pictures_256m.img"); }
QString Inputs::LargePicturesCard() const { return dir + QStringLiteral("/pictures_1g.img"); }
// Named by whole MiB: 268,435,456 bytes give sparse_256m.img. Two sizes within the same MiB would
// share one file.
QString Inputs::SparseCard(int64_t bytes) const {
    return dir + QStringLiteral("/sparse_%1m.img").arg(bytes >> 20);
}
QString Inputs::GpsCard(int entries) const {
    return dir + QStringLiteral("/gps_%1.img").arg(entries);
}
QString Inputs::CutGpsCard() const { return dir + QStringLiteral("/gps_cut.img"); }
QString Inputs::LargeImage() const { return dir + QStringLiteral("/large_1g.img"); }
QString Inputs::Photo(bool progressive) const {
    return dir + (progressive ? QStringLiteral("/photo_progressive.jpg")
                              : QStringLiteral("/photo_baseline.jpg"));
}
QString Inputs::BrowserCard() const { return dir + QStringLiteral("/browser_640.img"); }
QString Inputs::BrowserPicture() const { return dir + QStringLiteral("/browser_640.jpg"); }
QString Inputs::PhotoCard(bool progressive) const {
    return dir + (progressive ? QStringLiteral("/photos_progressive.img")
                              : QStringLiteral("/photos_baseline.img"));
}

QString Inputs::LargePhotoCard() const { return dir + QStringLiteral("/photos_1g.img"); }

namespace {

// xorshift32: cheap, reproducible bytes.
struct Noise {
    // Must not be zero: the shifts and xors would then yield zero for ever. Both users set the
    // lowest bit of their seed for this.
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

QByteArray NoiseBytes(qsizetype size, uint32_t seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Because the lowest bit is set, an even seed and the odd one after it, such as 2 and 3, give
    // the same bytes.
    Noise noise{seed | 1};
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(noise.Next() >> 24);
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        throw BenchError(QStringLiteral("cannot write ") + path);
}

void WriteCard(const CardImageBuilder& builder, const QString& path) {
    if (!builder.WriteTo(path)) throw BenchError(QStringLiteral("cannot write ") + path);
    std::printf("  %s (%lld bytes)\n", qPrintable(path),
                static_cast<long long>(QFile(path).size()));
}

FixtureEntry PictureEntry(int i, QByteArray content) {
    FixtureEntry entry;
    entry.folder = "BILDER";
    // Padded to five digits, P00042, and longer beyond that: entry 1,000,000 is P1000000, eight
    // characters.
    entry.file = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
    entry.date = {21, 6, 24};
    // One second per entry from 08:00:00 on, wrapping after twelve hours: entry 3661 is at
    // 09:01:01, and entry 43,200 is back at 08:00:00.
    entry.hour = static_cast<uint8_t>(8 + i / 3600 % 12);
    entry.minute = static_cast<uint8_t>(i / 60 % 60);
    entry.second = static_cast<uint8_t>(i % 60);
    // The position grows without limit: at a million entries north would be 147.5. MakeGpsCard
    // therefore replaces both coordinates.
    entry.north = 47.5f + static_cast<float>(i) * 1e-4f;
    entry.east = 11.25f + static_cast<float>(i) * 2e-4f;
    entry.altitude = 500.0f + static_cast<float>(i % 200) * 0.7f;
    entry.content = std::move(content);
    return entry;
}

void MakePicturesCard(const QString& path, const QByteArray& label, int count) {
    CardImageBuilder builder;
    // Whole sectors, so that a loop device shows the last one too.
    builder.Label(label);
    for (int i = 1; i <= count; ++i)
        builder.Add(PictureEntry(i, NoiseBytes(kPictureBytes, static_cast<uint32_t>(i))));
    WriteCard(builder, path);
}

// Only the tables and the first sector of each picture are written; the
// rest of the image is a hole that reads as zeros.
void MakeSparseCard(const QString& path, int64_t bytes) {
    constexpr int32_t kFirstPictureSector = 64;
    CardImageBuilder builder;
    // The volume size is a signed 32-bit number, so a larger card states INT32_MAX while the file
    // still gets its full length below.
    builder.Label("BENCHSPARSE")
        .VolumeSize(static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX)));
    // Sectors per picture, rounded down so that the last picture ends inside the card. For
    // example, 1,064 sectors and ten pictures give a span of 100: picture 1 starts at sector 64,
    // picture 2 at 164.
    const int64_t span =
        (bytes / fixtures::kSectorSize - kFirstPictureSector) / kSparsePictureCount;
    std::vector<FixtureEntry> entries;
    for (int i = 1; i <= kSparsePictureCount; ++i) {
        FixtureEntry entry = PictureEntry(i, {});
        // With no content of its own, the entry gets its place from the call below instead.
        entry.content.reset();
        fixtures::SetContentSectors(entry,
                                    static_cast<int32_t>(kFirstPictureSector + (i - 1) * span),
                                    span * fixtures::kSectorSize - 100);
        builder.Add(entry);
        // Kept because the start sectors are needed again once the tables are on disk.
        entries.push_back(entry);
    }
    if (!builder.WriteTo(path)) throw BenchError(QStringLiteral("cannot write ") + path);
    QFile file(path);
    // ReadWrite keeps the tables just written, where WriteOnly alone would truncate them. The
    // resize then adds the hole.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(bytes))
        throw BenchError(QStringLiteral("cannot extend ") + path);
    for (const FixtureEntry& entry : entries) {
        const QByteArray head =
            QByteArrayLiteral("\xff\xd8\xff\xe0") + NoiseBytes(fixtures::kSectorSize - 4, 9);
        // Start sectors count from 0, so the number times the sector size is the byte offset.
        if (!file.seek(int64_t{entry.startSector} * fixtures::kSectorSize) ||
            file.write(head) != head.size())
            throw BenchError(QStringLiteral("cannot write ") + path);
    }
    std::printf("  %s (%lld bytes, sparse)\n", qPrintable(path), static_cast<long long>(bytes));
}

// Back and forth between 0 and `top`, a step at a time: a track that stays
// where it started, however long it is.
double Zigzag(int i, int top) {
    // With a `top` of 3, i from 0 to 6 gives 0, 1, 2, 3, 2, 1, 0. `i` must not be negative.
    const int phase = i % (2 * top);
    return phase <= top ? phase : 2 * top - phase;
}

// Every entry a picture with a position (a track of 0.0001° steps that
// turns back every 20° north and 40° east, so no position leaves the
// globe) whose sectors lie past the TOC. Only the tables are written; the
// rest of the card is a hole, so every picture reads as zeros. The cut
// card ends with its tables: each picture lies outside it, a problem of its
// own for extract.
void MakeGpsCard(const QString& path, int entries, bool cut) {
    CardImageBuilder builder;
    // The offset of the entry after the last one marks the end of the table. The extra 64 sectors
    // leave a gap and also cover the remainder that the division drops.
    const int32_t firstFree =
        static_cast<int32_t>(fixtures::EntryOffset(entries + 1) / fixtures::kSectorSize) + 64;
    // The last entry ends in sector firstFree + 1 + 2 * entries; counting from 0, the card needs
    // one sector more than that. The result must fit the 32-bit volume size: a million entries
    // take about 1.09 billion bytes.
    const int64_t cardBytes =
        (int64_t{firstFree} + 2 * int64_t{entries} + 2) * fixtures::kSectorSize;
    builder.Label("BENCHGPS").VolumeSize(static_cast<int32_t>(cardBytes));
    for (int i = 1; i <= entries; ++i) {
        FixtureEntry entry = PictureEntry(i, {});
        entry.content.reset();
        // North stays within 47.5 to 67.5 and east within 11.25 to 51.25. The sum is made in
        // double and rounded to float once.
        entry.north = static_cast<float>(47.5 + Zigzag(i, 200'000) * 1e-4);
        entry.east = static_cast<float>(11.25 + Zigzag(i, 200'000) * 2e-4);
        // Each entry has two sectors to itself, so no two pictures overlap.
        entry.startSector = firstFree + 2 * i;
        entry.endSector = firstFree + 1 + 2 * i;
        entry.endSegmentBytes = 300;
        builder.Add(std::move(entry));
    }
    if (!builder.WriteTo(path)) throw BenchError(QStringLiteral("cannot write ") + path);
    QFile file(path);
    // The cut card skips this step, but its volume size still states the full length.
    if (!cut && (!file.open(QIODevice::ReadWrite) || !file.resize(cardBytes)))
        throw BenchError(QStringLiteral("cannot extend ") + path);
    std::printf("  %s (%lld bytes%s)\n", qPrintable(path),
                static_cast<long long>(QFile(path).size()),
                cut ? ", cut after its tables" : ", sparse");
}

void MakeLargeImage(const Inputs& inputs) {
    CardImageBuilder builder;
    builder.Label("BENCH1G");
    for (int i = 1; i <= 16; ++i) builder.Add(PictureEntry(i, NoiseBytes(100'000, i)));
    builder.MinimumSectors(static_cast<int32_t>(kLargeImageBytes / fixtures::kSectorSize));
    builder.FillByte(0x5a);
    WriteCard(builder, inputs.LargeImage());
}

void MakeBrowserCard(const Inputs& inputs) {
    CardImageBuilder builder;
    builder.Label("BENCH640").TruncateToUsed();
    QByteArray first;
    for (int i = 1; i <= kBrowserEntries; ++i) {
        QByteArray picture =
            SyntheticPhoto(kBrowserWidth, kBrowserHeight, false, static_cast<uint32_t>(i));
        // Must come before the move below, which empties `picture`. The separate file thus holds
        // the same bytes as entry 1.
        if (first.isEmpty()) first = picture;
        builder.Add(PictureEntry(i, std::move(picture)));
    }
    WriteFile(inputs.BrowserPicture(), first);
    WriteCard(builder, inputs.BrowserCard());
}

void MakePhotoCard(const Inputs& inputs, bool progressive) {
    CardImageBuilder builder;
    builder.Label("BENCHFOTO").TruncateToUsed();
    // Seeds from 101 up, the same for both kinds, so the baseline and progressive cards show the
    // same pixels in different encodings.
    for (int i = 1; i <= kPhotoEntries; ++i)
        builder.Add(PictureEntry(i, SyntheticPhoto(kPhotoWidth, kPhotoHeight, progressive,
                                                   static_cast<uint32_t>(100 + i))));
    WriteCard(builder, inputs.PhotoCard(progressive));
}

// Eight photos of the photo size, taken in turn: every picture real-sized,
// the card made in seconds.
void MakeLargePhotoCard(const Inputs& inputs) {
    std::vector<QByteArray> photos;
    for (uint32_t seed = 1; seed <= 8; ++seed)
        photos.push_back(SyntheticPhoto(kPhotoWidth, kPhotoHeight, false, 200 + seed));
    CardImageBuilder builder;
    builder.Label("BENCHFOTO1G").TruncateToUsed();
    // Entry 1 takes photos[1], entry 8 photos[0], and entry 9 photos[1] again.
    for (int i = 1; i <= kLargePhotoEntries; ++i)
        builder.Add(PictureEntry(i, photos[static_cast<size_t>(i) % photos.size()]));
    WriteCard(builder, inputs.LargePhotoCard());
}

}  // namespace

QByteArray SyntheticPhoto(int width, int height, bool progressive, uint32_t seed) {
    Bitmap bitmap = MakeBitmap(width, height, 24);
    // The multiplication wraps at 32 bits and spreads neighbouring seeds far apart.
    Noise noise{seed * 2654435761u | 1};
    const double cx = width * 0.6, cy = height * 0.4, radius = height * 0.25;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            // Runs from 1 in the top row towards 0 at the bottom, so the sky starts at 180, 200,
            // 240 and darkens downwards.
            const double sky = 1.0 - static_cast<double>(y) / height;
            const bool inDisc = std::hypot(x - cx, y - cy) < radius;
            // The horizon is a sine wave, 20 pixels up and down around 65% of the height.
            const bool ground = y > height * 0.65 + 20 * std::sin(x * 0.01);
            // The top four bits, 0 to 15, shifted to -8 to 7. All three channels of a pixel share
            // one grain, which changes its brightness and not its hue.
            const int grain = static_cast<int>(noise.Next() >> 28) - 8;
            int r = static_cast<int>(60 + 120 * sky), g = static_cast<int>(90 + 110 * sky),
                b = static_cast<int>(140 + 100 * sky);
            if (ground) r = 70 + (x * 7 + y * 3) % 40, g = 110 + (x * 5) % 30, b = 50;
            // Drawn after the ground, so the disc wins where both apply.
            if (inDisc) r = 230, g = 200, b = 60;
            // Present colours with grain stay between 42 and 247; the clamp keeps brighter or
            // darker ones from wrapping in the cast.
            row[3 * x] = static_cast<uint8_t>(std::clamp(r + grain, 0, 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g + grain, 0, 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(b + grain, 0, 255));
        }
    }
    return EncodeJpegRgb(bitmap, progressive);
}

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + path);
    return file.readAll();
}

// Reads the card up to the last sector that holds entries and leaves out the pictures. A file that
// ends earlier gives what it has, without an error.
QByteArray ReadCardTables(const QString& path) {
    constexpr int64_t kSector = 512;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + path);
    QByteArray master = file.read(2 * kSector);
    // Too short to hold the entry count, so the file is returned as it is.
    if (master.size() < 2 * kSector) return master + file.readAll();
    // Little-endian. Each char goes through uint8_t first, as a signed char of 0x80 or more would
    // otherwise set the higher bits too.
    const int32_t count = static_cast<int32_t>(uint32_t(uint8_t(master[kSector + 24])) |
                                               uint32_t(uint8_t(master[kSector + 25])) << 8 |
                                               uint32_t(uint8_t(master[kSector + 26])) << 16 |
                                               uint32_t(uint8_t(master[kSector + 27])) << 24);
    // Eight entries a sector, from the third sector on: 8 entries need 3 sectors, 9 need 4, and a
    // million need 125,002. A count of zero or less still reads the third.
    const int64_t sectors = 3 + std::max(0, count - 1) / 8;
    return master + file.read(sectors * kSector - master.size());
}

void DropCachedPages(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw BenchError(QStringLiteral("cannot read ") + path);
    // Pages still to be written back can't be dropped.
    const bool dropped =
        ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    // Thrown after the close, so that a failure doesn't leak the descriptor.
    if (!dropped) throw BenchError(QStringLiteral("cannot drop the cached pages of ") + path);
}

// The drop, with its write-back, happens inside this call, so a timing around it counts both.
QByteArray ReadWholeFileFromDisk(const QString& path) {
    DropCachedPages(path);
    return ReadWholeFile(path);
}

// WriteFile doesn't create `inputs.dir`, so the folder has to exist. It replaces photos of an
// earlier run.
void MakeInputs(const Inputs& inputs) {
    std::printf("making inputs in %s\n", qPrintable(inputs.dir));
    MakePicturesCard(inputs.PicturesCard(), "BENCH256", kPictureCount);
    MakePicturesCard(inputs.LargePicturesCard(), "BENCH1G", kLargePictureCount);
    for (int64_t bytes : {kSparseSmallBytes, kSparseLargeBytes})
        MakeSparseCard(inputs.SparseCard(bytes), bytes);
    for (int entries : {kGpsSmallEntries, kGpsLargeEntries, kGpsHalfEntries, kGpsMemoryEntries})
        MakeGpsCard(inputs.GpsCard(entries), entries, false);
    MakeGpsCard(inputs.CutGpsCard(), kGpsMemoryEntries, true);
    MakeLargeImage(inputs);
    for (bool progressive : {false, true}) {
        // One seed for both encodings: the two photos differ in their coding, not in their source
        // pixels.
        WriteFile(inputs.Photo(progressive),
                  SyntheticPhoto(kPhotoWidth, kPhotoHeight, progressive, 7));
        std::printf("  %s (%lld bytes)\n", qPrintable(inputs.Photo(progressive)),
                    static_cast<long long>(QFile(inputs.Photo(progressive)).size()));
    }
    MakeBrowserCard(inputs);
    for (bool progressive : {false, true}) MakePhotoCard(inputs, progressive);
    MakeLargePhotoCard(inputs);
    std::fflush(stdout);
}

}  // namespace gpscard::bench
