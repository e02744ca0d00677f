#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace gpscard::bench {

// Sizes of the inputs, as the cases name them.
constexpr int kPictureCount = 1024;
// 256 KiB less a little, so that every picture ends inside its last sector.
constexpr int kPictureBytes = 256 * 1024 - 77;
constexpr int kGpsSmallEntries = 10'000;
constexpr int kGpsLargeEntries = 20'000;
constexpr int kGpsMemoryEntries = 1'000'000;
constexpr int kGpsHalfEntries = kGpsMemoryEntries / 2;
// The command line's picture card: 1 GiB of pictures of kPictureBytes.
constexpr int kLargePictureCount = 4096;
// Sparse cards whose few pictures span the whole image.
constexpr int kSparsePictureCount = 4;
constexpr int64_t kSparseSmallBytes = int64_t{64} << 20;
constexpr int64_t kSparseLargeBytes = int64_t{4} << 30;
constexpr int64_t kLargeImageBytes = int64_t{1} << 30;
constexpr int kPhotoWidth = 2592, kPhotoHeight = 1944;
constexpr int kBrowserWidth = 640, kBrowserHeight = 480;
constexpr int kBrowserEntries = 40;
constexpr int kPhotoEntries = 6;
// Real-sized pictures filling about 1 GiB, for tagging.
constexpr int kLargePhotoEntries = 800;

// The files the cases read, all made at run time by MakeInputs in one
// folder, none kept in the repository.
struct Inputs {
    QString dir;

    QString PicturesCard() const;       // kPictureCount pictures of kPictureBytes
    QString LargePicturesCard() const;  // kLargePictureCount pictures of kPictureBytes
    QString SparseCard(int64_t bytes) const;
    QString GpsCard(int entries) const;
    // kGpsMemoryEntries entries whose pictures all lie past its end.
    QString CutGpsCard() const;
    QString LargeImage() const;  // kLargeImageBytes long
    QString Photo(bool progressive) const;
    QString BrowserCard() const;  // kBrowserEntries pictures of the browser size
    QString BrowserPicture() const;
    QString PhotoCard(bool progressive) const;  // kPhotoEntries photos of the photo size
    QString LargePhotoCard() const;  // kLargePhotoEntries photos of the photo size, about 1 GiB
};

// Writes every input; prints what it made. Throws BenchError on failure.
void MakeInputs(const Inputs& inputs);

// A synthetic photograph: smooth shading, edges and fine noise, so that it
// compresses as a real picture does. Encoded at quality 90.
QByteArray SyntheticPhoto(int width, int height, bool progressive, uint32_t seed);

QByteArray ReadWholeFile(const QString& path);
// The card's first bytes, up to the end of its last TOC entry's sector: what
// a loop over the entries reads of a card whose pictures are left alone.
QByteArray ReadCardTables(const QString& path);
// The same, after dropping the file from the page cache: what the kernel
// then holds of it is what one sequential read of a file on disk leaves
// behind, whatever earlier cases or a shared machine made of it. A card
// image read piecemeal while cold is held in small pages, and copying out
// of those costs about a third more than out of the large ones a
// sequential read makes.
QByteArray ReadWholeFileFromDisk(const QString& path);
// Drops the file's pages from the page cache (written back first).
void DropCachedPages(const QString& path);

}  // namespace gpscard::bench
