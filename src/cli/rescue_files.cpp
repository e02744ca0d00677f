/*
 * Keeps the two files of a rescue, the image and its map, in step and shows how far the work has
 * come. Sectors are written through RescueImageFile, and RescueProgress::Changed then updates the
 * rates, saves the map when that is due and redraws the line. Save syncs the image before it
 * replaces the map, so that a saved map doesn't call bytes finished that have yet to reach the
 * disk.
 */
#include "cli/rescue_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "card/card_layout.h"
#include "cli/interrupt.h"
#include "platform/core/output_file.h"
#include "platform/core/platform_error.h"
#include "platform/core/raw_device.h"

namespace gpscard::cli {
namespace {

constexpr qint64 kSaveEveryMs = 5000;
constexpr qint64 kRateWindowMs = 1000;
constexpr qint64 kDrawEveryMs = 200;

// All `size` bytes at `offset` through pread or pwrite, as many calls as it
// takes; false at an error or the end of the file.
template <typename Call, typename Bytes>
bool WholeAt(Call call, int fd, Bytes* bytes, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        // A call may move fewer bytes than asked: if 1500 of 4096 at offset 1000 come first, the
        // next call asks for 2596 at offset 2500.
        const ssize_t n = call(fd, bytes + done, size - done, offset + int64_t(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero ends the loop as well: pread returns it at the end of the file, and trying again
        // would never finish.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

QString PhaseText(const RescueMap& map) {
    const QString pass = QStringLiteral(", pass %1").arg(map.pass);
    switch (map.phase) {
        case RescuePhase::Copying:
            return QStringLiteral("copying") + pass;
        case RescuePhase::Trimming:
            return QStringLiteral("trimming");
        case RescuePhase::Scraping:
            return QStringLiteral("scraping");
        case RescuePhase::Retrying:
            return QStringLiteral("retrying") + pass;
        case RescuePhase::Finished:
            return QStringLiteral("finished");
    }
    return {};
}

}  // namespace

QString SiBytes(int64_t bytes) {
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB"};
    // 9999 stays "9999 B", 123456 gives "123 kB", and 12500000 passes through 12500 kB to "12.5
    // MB". The unit index stops at 4, the last in the table.
    if (bytes < 10000) return QStringLiteral("%1 B").arg(bytes);
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    while (value >= 1000.0 && unit < 4) {
        value /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', value < 100 ? 1 : 0).arg(units[unit]);
}

QString DurationText(double seconds) {
    // Put as a negation so that NaN is caught too; the upper bound keeps the cast below in range.
    if (!(seconds >= 0) || seconds > 1e9) return QStringLiteral("n/a");
    // Seconds and then minutes are rounded to the nearest: 75 gives "75 s", 750 gives "13 min" and
    // 12000 gives "3 h 20 min".
    const auto whole = static_cast<int64_t>(seconds + 0.5);
    if (whole < 100) return QStringLiteral("%1 s").arg(whole);
    const int64_t minutes = (whole + 30) / 60;
    if (minutes < 100) return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

std::unique_ptr<RescueImageFile> RescueImageFile::Open(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        // Without O_TRUNC an image from an earlier run keeps the bytes already rescued into it.
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    return std::unique_ptr<RescueImageFile>(new RescueImageFile(fd));
}

RescueImageFile::~RescueImageFile() { ::close(fd_); }

bool RescueImageFile::WriteAt(int64_t offset, const uint8_t* data, size_t size) {
    if (!WholeAt(::pwrite, fd_, data, size, offset)) return false;
    // The written bytes start on their way to the disk now, a few MiB at a
    // time, so that the next save's fdatasync waits for little more than
    // the last of them.
    writeback_.Wrote(fd_, offset, static_cast<int64_t>(size));
    return true;
}

bool RescueImageFile::ReadAt(int64_t offset, uint8_t* out, size_t size) {
    return WholeAt(::pread, fd_, out, size, offset);
}

bool RescueImageFile::Sync() { return ::fdatasync(fd_) == 0; }

bool RescueImageFile::Grow(int64_t size) {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return false;
    // ftruncate would cut a longer file, so it is called only for a shorter one.
    return info.st_size >= size || ::ftruncate(fd_, size) == 0;
}

bool SaveRescueMap(const QString& path, const RescueMap& map, const std::vector<QString>& heading) {
    const QByteArray text = map.Format(heading);
    try {
        OutputFile file(path, OutputFile::Replace::Whole, OutputFile::Sync::Yes);
        // Close is part of the result, as an error may show only there. A PlatformError becomes
        // the same false, so Save has one kind of failure to handle.
        return file.Write(text.constData(), static_cast<size_t>(text.size())) && file.Close();
    } catch (const PlatformError&) {
        return false;
    }
}

RescueProgress::RescueProgress(CommandContext& context, RescueImageFile& image, QString mapPath,
                               std::vector<QString> heading, RescueIdentity identity)
    : context_(context),
      image_(image),
      mapPath_(std::move(mapPath)),
      heading_(std::move(heading)),
      identity_(std::move(identity)) {
    // drawn_ is left unstarted, so Changed draws at its first call. Until a read succeeds, the
    // time since the last good one counts from here.
    sinceSaved_.start();
    sinceStart_.start();
    sinceGoodRead_.start();
    rateWindow_.start();
}

bool RescueProgress::Go() { return !Interrupted(); }

void RescueProgress::Changed(const RescueMap& map, int64_t rescued, bool phaseStarts) {
    if (rescued > 0) {
        sinceGoodRead_.restart();
        rescuedThisRun_ += rescued;
        windowBytes_ += rescued;
    }
    if (rateWindow_.elapsed() >= kRateWindowMs) {
        // restart returns the length of the window and opens the next: 3000000 bytes in 1500 ms
        // make 2000000 bytes a second. The test above has found at least a second elapsed, so the
        // divisor isn't 0.
        currentRate_ =
            static_cast<double>(windowBytes_) * 1000.0 / static_cast<double>(rateWindow_.restart());
        windowBytes_ = 0;
    }
    if (phaseStarts || sinceSaved_.elapsed() >= kSaveEveryMs) Save(map);
    // The line is made a few times a second at most: the map's sums cost a
    // walk over its blocks.
    if (!phaseStarts && drawn_.isValid() && drawn_.elapsed() < kDrawEveryMs) return;
    drawn_.start();
    context_.progress.Show(Line(map), true);
}

bool RescueProgress::Save(const RescueMap& map) {
    // Restarted before the outcome is known, so after a failure the next timed try waits its full
    // interval instead of coming at the next call.
    sinceSaved_.restart();
    std::array<uint8_t, kSectorSize> toc{};
    // The hash is taken only once the map says the whole sector is rescued; before that the image
    // may hold zeros there, and the identity would be theirs. Once filled in, it is kept.
    if (identity_.masterTocSha256.isEmpty() &&
        map.Missing((kMasterTocSector - 1) * kSectorSize, kSectorSize) == 0 &&
        image_.ReadAt((kMasterTocSector - 1) * kSectorSize, toc.data(), toc.size()))
        identity_.masterTocSha256 = SectorSha256(toc.data());
    // A copy, so that heading_ doesn't gain another identity line at every save.
    std::vector<QString> heading = heading_;
    heading.push_back(IdentityLine(identity_));
    // When the sync fails the map file isn't touched, and the earlier one, which claims less,
    // stays.
    if (image_.Sync() && SaveRescueMap(mapPath_, map, heading)) return true;
    if (!saveFailed_) {
        context_.progress.Clear();
        context_.messages.Say(QStringLiteral("cannot save the map %1: %2")
                                  .arg(mapPath_, QString::fromLocal8Bit(std::strerror(errno))));
    }
    saveFailed_ = true;
    return false;
}

QStringList RescueProgress::Line(const RescueMap& map) const {
    const double seconds =
        std::max<double>(static_cast<double>(sinceStart_.elapsed()) / 1000.0, 1e-3);
    const auto rate = [](double bytesPerSecond) {
        return SiBytes(static_cast<int64_t>(bytesPerSecond)) + QStringLiteral("/s");
    };
    // Only this run's bytes over this run's time: what earlier runs rescued would make the average
    // too high.
    const double average = static_cast<double>(rescuedThisRun_) / seconds;
    // Bad sectors are not in this sum, so the line says "0 s left" while only they are being
    // retried.
    const int64_t toDo = map.BytesOf(BlockStatus::NonTried) + map.BytesOf(BlockStatus::NonTrimmed) +
                         map.BytesOf(BlockStatus::NonScraped);
    // When the last window brought nothing, the average stands in; if that is 0 too, the -1 below
    // makes DurationText say "n/a". At 2 MB/s, 600 MB take 300 s, shown as "5 min left".
    const double pace = currentRate_ > 0 ? currentRate_ : average;
    const QString left = DurationText(toDo == 0  ? 0.0
                                      : pace > 0 ? static_cast<double>(toDo) / pace
                                                 : -1.0) +
                         QStringLiteral(" left");
    const QString rescued = SiBytes(map.BytesOf(BlockStatus::Finished));
    const QString bad = SiBytes(map.BytesOf(BlockStatus::BadSector));
    const QString phase = PhaseText(map);
    // From the whole line to the figures that matter most on a narrow
    // terminal: rescued, bad, rate, time left and phase.
    return {
        QStringLiteral("rescued %1, bad %2 in %3 areas, non-tried %4, non-trimmed %5, "
                       "non-scraped %6, rate %7 (average %8), last good read %9 s ago, ")
                .arg(rescued, bad)
                .arg(map.AreasOf(BlockStatus::BadSector))
                .arg(SiBytes(map.BytesOf(BlockStatus::NonTried)),
                     SiBytes(map.BytesOf(BlockStatus::NonTrimmed)),
                     SiBytes(map.BytesOf(BlockStatus::NonScraped)), rate(currentRate_),
                     rate(average))
                .arg(sinceGoodRead_.elapsed() / 1000) +
            left + QStringLiteral(", ") + phase,
        QStringLiteral("rescued %1, bad %2 in %3 areas, rate %4, %5, %6")
            .arg(rescued, bad)
            .arg(map.AreasOf(BlockStatus::BadSector))
            .arg(rate(pace), left, phase),
        QStringLiteral("rescued %1, bad %2, %3, %4, %5").arg(rescued, bad, rate(pace), left, phase),
        QStringLiteral("%1 ok, %2 bad, %3, %4").arg(rescued, bad, rate(pace), left)};
}

}  // namespace gpscard::cli
