// Peak memory of "GPS-Datensatz auslesen" over a card of a million entries,
// in a child process of its own so that nothing else of the bench counts.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

#include "bench_form.h"
#include "cases.h"

namespace gpscard::bench {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// The peak may reach 1.5 times the report's size plus 64 MiB: a report of 100 MiB allows 1.5 * 100
// + 64 = 214 MiB.
constexpr double kReportFactor = 1.5;
constexpr double kAllowanceMiB = 64;

// Finds the line that begins with the field's name and a colon, so a longer name with the same
// beginning can't match. Of "VmRSS:   5120 kB" it returns 5120; an unreadable file or an absent
// field gives -1.
int64_t StatusKiB(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ')[0].toLongLong();
    return -1;
}

}  // namespace

int ProbeGpsExport(const QString& path) {
    BenchForm bench;
    bench.LoadImage(path);
    // The baseline is taken after the image is loaded, so that what was resident for the form and
    // the card is left out of the printed peak.
    const int64_t before = StatusKiB("VmRSS");
    // Starts the peak again from the present resident size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return 2;
    // QFile buffers the byte, so closing is what hands it to the kernel. It has to happen before
    // the click, or the old peak would still stand.
    clear.close();
    const double ms = MillisecondsOf([&] { bench.Click(bench.form().Button7); });
    const TForm1& form = bench.form();
    const qsizetype report = form.Memo1.TextCrLf().size();
    const qsizetype all = report + form.Memo2.TextCrLf().size() + form.Memo3.TextCrLf().size();
    // Four fields in the order GpsMemoryCase parses: milliseconds, KiB above the baseline, size of
    // the report in Memo1, size of all three memos. The peak is read here, after the memos were
    // sized.
    std::printf("%.3f %lld %lld %lld\n", ms, static_cast<long long>(StatusKiB("VmHWM") - before),
                static_cast<long long>(report), static_cast<long long>(all));
    return 0;
}

// A failed child ends the case with an ERROR line instead of an exception, and the runs before it
// are dropped.
std::vector<ResultLine> GpsMemoryCase(const BenchConfig& config) {
    const QString name = QStringLiteral("GPS-Datensatz auslesen, 1M entries: peak");
    QDir().mkpath(config.workDir + QStringLiteral("/gps_memory"));
    double peakMiB = 0, reportMiB = 0, allMiB = 0, ms = 0;
    // Three runs, the highest peak counts.
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        child.setWorkingDirectory(config.workDir + QStringLiteral("/gps_memory"));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(config.self,
                    {QStringLiteral("probe-gps"), config.inputs.GpsCard(kGpsMemoryEntries)});
        // The wait also ends with false when the child never started or ran longer than ten
        // minutes.
        if (!child.waitForFinished(600'000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            return {ErrorLine(name, QStringLiteral("child failed"))};
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 4) return {ErrorLine(name, QStringLiteral("child said nothing"))};
        ms = fields[0].toDouble();
        // The peak is the highest of the runs, while the time and both sizes are overwritten each
        // time and so come from the last one.
        peakMiB = std::max(peakMiB, fields[1].toDouble() / 1024.0);
        reportMiB = fields[2].toDouble() / kMiB;
        allMiB = fields[3].toDouble() / kMiB;
        // Removes the run's output files, so that each child starts in a folder without them.
        for (const QString& file :
             QDir(child.workingDirectory()).entryList({QStringLiteral("GPS_*")}))
            QFile::remove(child.workingDirectory() + u'/' + file);
    }
    const double limitMiB = kReportFactor * reportMiB + kAllowanceMiB;
    ResultLine line;
    line.name = name;
    line.ours = QString::number(peakMiB, 'f', 0) + QStringLiteral(" MiB");
    line.floor = QString::number(reportMiB, 'f', 0) + QStringLiteral(" MiB");
    // The ratio is only for display; the verdict uses the limit with its allowance. A report of
    // 100 MiB and a peak of 200 MiB shows 2.00 and still passes, as 200 <= 214.
    line.ratio = QString::number(peakMiB / reportMiB, 'f', 2);
    line.goal = QStringLiteral("<= %1").arg(limitMiB, 0, 'f', 0);
    line.pass = peakMiB <= limitMiB;
    std::printf("  (report %.0f MiB, all three memos %.0f MiB, last run %.0f ms)\n", reportMiB,
                allMiB, ms);
    return {line};
}

}  // namespace gpscard::bench
