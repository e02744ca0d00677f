// "Image laden": each run in a child process of its own, so that its time
// includes what a first load costs and its peak memory can be measured.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>

#include "bench_form.h"
#include "cases.h"
#include "io_floors.h"

namespace gpscard::bench {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
int64_t StatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ')[0].toLongLong();
    return -1;
}

// Starts a new peak from the present resident size; false where the kernel
// can't.
bool ResetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct ProbeResult {
    double ms = 0;
    double peakMiB = 0;  // above the resident size before the event
};

ProbeResult RunProbe(const BenchConfig& config, const QString& mode, const QString& path) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(config.self, {mode, path});
    if (!child.waitForFinished(300'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        throw BenchError(QStringLiteral("%1 child failed").arg(mode));
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2) throw BenchError(QStringLiteral("%1 child said nothing").arg(mode));
    return {fields[0].toDouble(), fields[1].toDouble() / 1024.0};
}

void PrintProbe(double ms, int64_t beforeKiB) {
    const int64_t peakKiB = StatusKiB("VmHWM");
    std::printf("%.3f %lld\n", ms, static_cast<long long>(peakKiB - beforeKiB));
}

}  // namespace

int ProbeImageLoad(const QString& path) {
    BenchForm bench;
    const int64_t before = StatusKiB("VmRSS");
    if (!ResetPeakMemory()) return 2;
    const double ms = MillisecondsOf([&] { bench.LoadImage(path); });
    const auto& image = bench.form().State.Image;
    if (!image || image->ByteCount() != QFileInfo(path).size()) return 3;
    PrintProbe(ms, before);
    return 0;
}

// "Image laden" of a 32 GiB image: the 1 GiB card's first MiB (its tables)
// and a hole up to 32 GiB. The image is read in place, so loading it reads
// a few sectors whatever its size: an absolute check, as no floor of
// reading the file would be one (the program reads none of it).
std::vector<ResultLine> ImageLoadCase(const BenchConfig& config) {
    const QString name = QStringLiteral("Image laden, 32 GiB sparse");
    const QString path = config.inputs.dir + QStringLiteral("/large_32g_sparse.img");
    QFile source(config.inputs.LargeImage());
    QFile sparse(path);
    if (!source.open(QIODevice::ReadOnly) || !sparse.open(QIODevice::WriteOnly) ||
        sparse.write(source.read(int64_t{1} << 20)) != int64_t{1} << 20 ||
        !sparse.resize(int64_t{32} << 30))
        return {ErrorLine(name, QStringLiteral("can't make ") + path)};
    sparse.close();
    std::vector<double> ms;
    double peak = 0;
    for (int i = 0; i < config.repeats; ++i) {
        const ProbeResult ours = RunProbe(config, QStringLiteral("probe-load"), path);
        ms.push_back(ours.ms);
        peak = std::max(peak, ours.peakMiB);
    }
    QFile::remove(path);
    // Measured at 0.22-0.66 ms on this kind of machine.
    return {LimitLine(name, Median(ms), 1),
            MemoryLine(name + QStringLiteral(": peak memory"), peak, 0, 1)};
}

}  // namespace gpscard::bench
