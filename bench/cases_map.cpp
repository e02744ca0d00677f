// gpscard-cli map: the folder of a 1 GiB card of 4,000 real pictures against
// extract plus the thumbnails, the thumbnails against vipsthumbnail, and
// the page of 5,000 pictures in headless chromium by its own clock.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "cases.h"
#include "child_process.h"
#include "fixtures/card_image_builder.h"
#include "floors.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_codec.h"
#include "pictures/thumbnail.h"

namespace gpscard::bench {
namespace {

const QString kCli = QStringLiteral(GPSCARD_CLI_PROGRAM);
// The checks of extracted files and thumbnails expect this number too. The size below follows from
// it: 1,073,741,824 / 4,000 gives 268,435 bytes a picture, rounded down.
constexpr int kMapPictures = 4000;
// 4,000 of them make 1 GiB.
constexpr qsizetype kMapPictureBytes = (qsizetype{1} << 30) / kMapPictures;

// A 1280 x 960 picture of smooth shapes and some grain, as a camera gives;
// the bytes after its end (which decoders ignore) bring it to the size.
QByteArray CameraPicture(int seed) {
    // 24 bits make three bytes a pixel, which the row[x * 3] indexing below relies on.
    Bitmap bitmap = MakeBitmap(1280, 960, 24);
    // The generator starts from the seed alone, so a seed gives the same picture in each run.
    // Unsigned arithmetic wraps around at 32 bits, which is what the generator needs.
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < bitmap.height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits, 0 to 15, become a grain of -8 to 7. The low bits of such a
            // generator repeat after short periods and would show as a pattern.
            const int grain = int(state >> 28) - 8;
            // The grain is added after the remainder, so a value can leave 0 to 255. With seed 0,
            // x = 3 and a grain of -8 the sum is -5: clamped it is 0, while the bare cast would
            // make it 251, a bright speck in a dark place. The seed shifts the ramp by 40 pixels.
            row[x * 3] = uint8_t(std::clamp((x + seed * 40) % 256 + grain, 0, 255));
            row[x * 3 + 1] = uint8_t(std::clamp((y * 3 / 4) % 256 + grain, 0, 255));
            // x ^ y stays below 2048 in a picture of this size, so the shift by three leaves at
            // most 255, in flat blocks of 8 x 8 pixels before the grain.
            row[x * 3 + 2] = uint8_t(std::clamp(((x ^ y) >> 3) % 256 + grain, 0, 255));
        }
    }
    QByteArray jpeg = EncodeJpegRgb(bitmap, false);
    // Fills up but never cuts: a JPEG already larger than this keeps its size.
    if (jpeg.size() < kMapPictureBytes) jpeg.append(kMapPictureBytes - jpeg.size(), '\0');
    return jpeg;
}

// Writes a card whose entries lie on a wavy track, one picture a second. `contents` must hold at
// least one picture, as the index is a remainder by its size; the same few are handed out in turn.
void WriteCard(const QString& path, int pictures, const std::vector<QByteArray>& contents,
               double spread) {
    fixtures::CardImageBuilder card;
    card.Label("MAPBENCH");
    for (int i = 0; i < pictures; ++i) {
        fixtures::FixtureEntry e;
        e.folder = "BILDER";
        e.file = "P" + QByteArray::number(i);
        e.date = {21, 6, 26};
        // The times start at 06:00:00. Entry 3,999 gets 6 + 1 hours, 66 % 60 = 6 minutes and 39
        // seconds: 07:06:39. The hour stays below 24 for up to 64,800 pictures.
        e.hour = uint8_t(6 + i / 3600);
        e.minute = uint8_t(i / 60 % 60);
        e.second = uint8_t(i % 60);
        // One wave north and south takes about 628 pictures, and `spread` is its height in degrees
        // to either side.
        e.north = float(47.5 + spread * std::sin(i * 0.01));
        // `spread * i` is worked out first, which keeps the division in floating point; `i /
        // pictures` on its own would be 0 for each entry. With a spread of 0.05, entry 2,000 of
        // 4,000 lies at 11.2 + 0.025.
        e.east = float(11.2 + spread * i / pictures);
        e.altitude = float(600 + 100 * std::sin(i * 0.003));
        e.content = contents[size_t(i) % contents.size()];
        card.Add(e);
    }
    if (!card.WriteTo(path)) throw BenchError(QStringLiteral("cannot write ") + path);
}

void ExpectExit(int code, const QString& what) {
    if (code != 0) throw BenchError(QStringLiteral("%1 exited with %2").arg(what).arg(code));
}

// A folder that doesn't exist counts as 0, so a run that made none fails its check as well.
int CountFiles(const QString& dir) { return int(QDir(dir).entryList(QDir::Files).size()); }

// Our thumbnails of every picture in `from`, written into `to`, one thread.
void OurThumbnails(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile in(QDir(from).filePath(name));
        if (!in.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + name);
        // Called directly in this process, so neither a program's start nor reading a card is in
        // the time.
        const std::optional<QByteArray> thumb = MakeThumbnail(in.readAll());
        QFile out(QDir(to).filePath(name));
        // `!thumb` has to stay first: the tests after it stop there and don't reach into an empty
        // optional.
        if (!thumb || !out.open(QIODevice::WriteOnly) || out.write(*thumb) != thumb->size())
            throw BenchError(QStringLiteral("no thumbnail of ") + name);
    }
}

// Each component the mean of the source's whose centres fall in the pixel:
// a plain box shrink, written here on its own.
RawPicture BoxShrink(const RawPicture& from, int width, int height) {
    // With equal sizes each box would be a single pixel, so the loops would just copy the picture.
    if (from.width == width && from.height == height) return from;
    RawPicture to{width, height, false, std::vector<uint8_t>(size_t(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        // A box ends where the next begins, so no row is skipped or counted twice when shrinking:
        // 5 rows to 2 give rows 0-1 and 2-4. When enlarging, say 2 rows to 3, the first box would
        // run from 0 to 0; the max gives it one row, and keeps the division by `n` below from
        // being one by zero.
        const int y0 = y * from.height / height,
                  y1 = std::max(y0 + 1, (y + 1) * from.height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * from.width / width,
                      x1 = std::max(x0 + 1, (x + 1) * from.width / width);
            // An int is wide enough for boxes of up to 8.4 million pixels at 255 each.
            int sum[3] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += from.rgb[(size_t(sy) * from.width + sx) * 3 + c];
            const int n = (y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c)
                to.rgb[(size_t(y) * width + x) * 3 + c] = uint8_t(sum[c] / n);
        }
    }
    return to;
}

// The floor's thumbnails: libjpeg's decode at the smallest eighth of the
// size that still gives the long edge (its fastest inverse DCT, plain
// upsampling), a box shrink to it, an encode at quality 90, as the
// program's are made; none of the program's code.
void FloorThumbnails(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile in(QDir(from).filePath(name));
        if (!in.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + name);
        const QByteArray jpeg = in.readAll();
        const auto [width, height] = BareSize(jpeg);
        const int longEdge = std::max(width, height);
        // Tries 1/8, 2/8 and so on. For a long edge of 1280 and a thumbnail edge of 320, one
        // eighth gives 160, too small, and two give 320, so the loop stops at 2. Adding 7 rounds
        // up, as libjpeg does for its scaled sizes. A picture smaller than the thumbnail ends at
        // 8, its full size, and is enlarged by BoxShrink.
        int eighths = 1;
        while (eighths < 8 && (longEdge * eighths + 7) / 8 < kThumbnailEdge) ++eighths;
        const RawPicture decoded = BareDecode(jpeg, eighths, true);
        // The long side gets the thumbnail's edge and the short one its share, rounded down. A
        // very narrow picture would come to 0 that way, so at least one pixel is kept.
        const int w = decoded.width >= decoded.height
                          ? kThumbnailEdge
                          : std::max(1, decoded.width * kThumbnailEdge / decoded.height);
        const int h = decoded.width >= decoded.height
                          ? std::max(1, decoded.height * kThumbnailEdge / decoded.width)
                          : kThumbnailEdge;
        const QByteArray thumb = BareEncode(BoxShrink(decoded, w, h), false);
        QFile out(QDir(to).filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(thumb) != thumb.size())
            throw BenchError(QStringLiteral("cannot write the thumbnail of ") + name);
    }
}

// Measures the whole command first, then the thumbnails alone. The second part works on files the
// first leaves behind, so the two can't change places.
std::vector<ResultLine> FolderLines(const BenchConfig& config, CaseFolder& folder) {
    std::vector<QByteArray> contents;
    // Eight different pictures serve all 4,000 entries; making each one anew would only lengthen
    // the preparation.
    for (int i = 0; i < 8; ++i) contents.push_back(CameraPicture(i));
    const QString card = folder.Path(QStringLiteral("card.img"));
    WriteCard(card, kMapPictures, contents, 0.05);
    const QString map = folder.Path(QStringLiteral("map")), extracted = folder.Path("extracted");
    const QString thumbs = folder.Path("thumbs"), vips = folder.Path("vips");
    const QString out = folder.Path(QStringLiteral("stdout.txt"));
    const auto clear = [](const QString& dir) { QDir(dir).removeRecursively(); };
    // Shared by both steps: each check reads the code its own run has just stored, before the
    // other side overwrites it.
    int code = -1;
    const Step ours{[&] { clear(map); },
                    [&] {
                        code = RunProgram(kCli, {"map", "-C", map, "--tiles", "none", card}, out);
                    },
                    [&] {
                        ExpectExit(code, QStringLiteral("map"));
                        if (CountFiles(map + "/thumbs") != kMapPictures)
                            throw BenchError(QStringLiteral("map wrote too few thumbnails"));
                    }};
    // Clears before a run and not after it. The last run's `extracted` has to remain, as all three
    // thumbnail steps below read their pictures from it.
    const Step floor{[&] { clear(extracted), clear(thumbs); },
                     [&] {
                         code = RunProgram(kCli, {"extract", "-C", extracted, card}, out);
                         FloorThumbnails(extracted, thumbs);
                     },
                     [&] { ExpectExit(code, QStringLiteral("extract")); }};
    const Medians whole = MeasurePair(config.repeats, floor, ours);

    // The thumbnails alone, of the pictures the floor's last extract wrote;
    // vipsthumbnail on one thread as ours runs on one.
    if (CountFiles(extracted) != kMapPictures)
        throw BenchError(QStringLiteral("extract wrote too few pictures"));
    // Uses the same `thumbs` folder as the floor's step below. Each clears it first, so the count
    // in a check is of that run's files alone.
    const Step ourThumbs{[&] { clear(thumbs); }, [&] { OurThumbnails(extracted, thumbs); },
                         [&] {
                             if (CountFiles(thumbs) != kMapPictures)
                                 throw BenchError(QStringLiteral("too few thumbnails"));
                         }};
    // The output folder is made in the setup here, while the other two make theirs within the
    // timed part.
    const Step vipsThumbs{
        [&] { clear(vips), QDir().mkpath(vips); },
        [&] {
            // vipsthumbnail puts the input's base name in place of %s. One process gets all the
            // files, so its start is paid for once and not 4,000 times.
            QStringList args{"--size", "320", "-o", vips + "/%s.jpg"};
            for (const QString& name : QDir(extracted).entryList(QDir::Files))
                args << QDir(extracted).filePath(name);
            QProcess process;
            // setProcessEnvironment replaces the whole environment, so the variable is added to a
            // copy of the present one; PATH and the rest stay.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VIPS_CONCURRENCY", "1");
            process.setProcessEnvironment(env);
            process.start(QStringLiteral("vipsthumbnail"), args);
            // -1 waits without a limit, where the default gives up after 30 seconds. A program
            // that couldn't be started makes this false too.
            if (!process.waitForFinished(-1) || process.exitCode() != 0)
                throw BenchError(QStringLiteral("vipsthumbnail failed (installed?)"));
        },
        [&] {
            if (CountFiles(vips) != kMapPictures)
                throw BenchError(QStringLiteral("vipsthumbnail made too few"));
        }};
    const Step floorThumbs{[&] { clear(thumbs); }, [&] { FloorThumbnails(extracted, thumbs); },
                           [&] {
                               if (CountFiles(thumbs) != kMapPictures)
                                   throw BenchError(QStringLiteral("too few thumbnails"));
                           }};
    // In the order of the steps: alone[0] is the floor, alone[1] ours, alone[2] vipsthumbnail.
    // Ours is thus measured once and set against both.
    const std::vector<double> alone =
        MeasureInTurns(config.repeats, {&floorThumbs, &ourThumbs, &vipsThumbs});
    return {RatioLine(QStringLiteral("gpscard-cli map, 1 GiB, 4000 pictures (floor: extract + "
                                     "libjpeg thumbnails)"),
                      whole, 1.3),
            RatioLine(QStringLiteral("map thumbnails, 4000 (floor: libjpeg scaled + box)"),
                      {alone[0], alone[1]}, 1.2),
            RatioLine(QStringLiteral("map thumbnails, 4000 (peer: vipsthumbnail, one thread)"),
                      {alone[2], alone[1]}, 1.0)};
}

// How long the page of 5,000 pictures takes until its markers are drawn,
// by the page's own clock: the median of the runs.
ResultLine PageLine(const BenchConfig& config, CaseFolder& folder) {
    // Trouble with node or chromium comes back as an error line and isn't thrown, so the lines
    // MapCase already has from FolderLines are kept.
    const QString name = QStringLiteral("map page, 5000 pictures, until the markers are drawn");
    const QString script =
        QStringLiteral(GPSCARD_SOURCE_DIR) + QStringLiteral("/bench/map_page_timing.mjs");
    const QString card = folder.Path(QStringLiteral("page.img"));
    // One tiny picture for all 5,000 entries: the page's time depends on their number, not on the
    // size of the photos.
    WriteCard(card, 5000, {EncodeJpegRgb(MakeBitmap(32, 24, 24), false)}, 0.2);
    const QString map = folder.Path(QStringLiteral("page"));
    ExpectExit(
        RunProgram(kCli, {"map", "-C", map, "--tiles", "none", card}, folder.Path("page.txt")),
        QStringLiteral("map"));
    QProcess node;
    // Started here and not with RunProgram, because both its output and its error text are read
    // below.
    node.start(QStringLiteral("node"), {script, QStringLiteral("/usr/lib/chromium/chromium"),
                                        map + "/index.html", QString::number(config.repeats)});
    if (!node.waitForFinished(120000) || node.exitCode() != 0)
        return ErrorLine(name, QStringLiteral("node or chromium failed: ") +
                                   QString::fromUtf8(node.readAllStandardError()).trimmed());
    const QString text = QString::fromUtf8(node.readAllStandardOutput());
    // Takes the number out of the script's text: from "median 123.4 ms" it captures 123.4. Text
    // without such a line becomes an error line that quotes it.
    const QRegularExpressionMatch median =
        QRegularExpression(QStringLiteral("median ([0-9.]+) ms")).match(text);
    if (!median.hasMatch()) return ErrorLine(name, QStringLiteral("no timing: ") + text);
    // Measured at 0.1-0.27 s on this kind of machine.
    return LimitLine(name, median.captured(1).toDouble(), 750);
}

}  // namespace

// The folder is handed to both parts and lasts until the case returns, so what FolderLines wrote
// is still there while the page is timed.
std::vector<ResultLine> MapCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("map"));
    std::vector<ResultLine> lines = FolderLines(config, folder);
    lines.push_back(PageLine(config, folder));
    return lines;
}

}  // namespace gpscard::bench
