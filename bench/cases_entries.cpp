// "GPS-Datensatz auslesen" and "TOC-Einträge lesen": the loops over entries.
#include <QFile>
#include <QLocale>

#include "bench_form.h"
#include "cases.h"
#include "floors.h"
#include "platform/core/output_file.h"

namespace gpscard::bench {
namespace {

constexpr int kEntryReportLines = 10;

QString Count(int n) { return QLocale(QLocale::English).toString(n); }

void ExpectEqual(qsizetype actual, qsizetype expected, const char* what) {
    if (actual != expected)
        throw BenchError(QStringLiteral("%1: %2, not %3").arg(what).arg(actual).arg(expected));
}

// The one file matching `pattern`, which must hold exactly `expected`.
void ExpectFile(const CaseFolder& folder, const QString& pattern, const QByteArray& expected) {
    const QStringList files = folder.Files(pattern);
    if (files.size() != 1) throw BenchError(QStringLiteral("no single %1").arg(pattern));
    if (ReadWholeFile(folder.Path(files.front())) != expected)
        throw BenchError(files.front() + QStringLiteral(" differs from the floor's lines"));
}

Medians MeasureExport(const BenchConfig& config, int entries) {
    CaseFolder folder(config, QStringLiteral("gps"));
    const QString card = config.inputs.GpsCard(entries);
    const QByteArray image = ReadWholeFile(card);
    BenchForm bench;
    TForm1& form = bench.form();
    bench.LoadImage(card);

    TrackLines lines;
    const Step floor{{},
                     [&] { lines = DecodeAndFormatTrack(image); },
                     [&] { ExpectEqual(lines.table.size(), entries, "floor table lines"); }};
    const Step ours{
        [&] { folder.Remove(QStringLiteral("GPS_*")); }, [&] { bench.Click(form.Button7); },
        [&] {
            ExpectEqual(form.Memo1.Count(), qsizetype{kEntryReportLines} * entries, "report lines");
            ExpectFile(folder, QStringLiteral("GPS_*.txt"), JoinLinesCrLf(lines.table));
            ExpectFile(folder, QStringLiteral("GPS_*.gpx"), JoinLinesCrLf(lines.gpx));
        }};
    return MeasurePair(config.repeats, floor, ours);
}

}  // namespace

std::vector<ResultLine> GpsExportCase(const BenchConfig& config) {
    const Medians small = MeasureExport(config, kGpsSmallEntries);
    const Medians large = MeasureExport(config, kGpsLargeEntries);
    const QString name = QStringLiteral("GPS-Datensatz auslesen, %1 entries");
    return {RatioLine(name.arg(Count(kGpsSmallEntries)), small, 3.0),
            RatioLine(name.arg(Count(kGpsLargeEntries)), large, 3.0),
            GrowthLine(QStringLiteral("GPS-Datensatz auslesen, 20,000 vs 10,000"), large.oursMs,
                       small.oursMs, 2.2)};
}

std::vector<ResultLine> TocListingCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("listing"));
    const QString card = config.inputs.GpsCard(kGpsSmallEntries);
    const QByteArray image = ReadWholeFile(card);
    BenchForm bench;
    TForm1& form = bench.form();
    bench.LoadImage(card);
    bench.Event([&] { form.CheckBox1.SetChecked(true); });

    const QString listing = folder.Path(QStringLiteral("floor.txt"));
    QByteArrayList lines;
    const Step floor{[&] { QFile::remove(listing); },
                     [&] {
                         lines = DecodeAndFormatListing(image);
                         WriteLines(lines, listing);
                     },
                     [&] {
                         ExpectEqual(lines.size(),
                                     qsizetype{kEntryReportLines + 3} * kGpsSmallEntries,
                                     "floor listing lines");
                     }};
    const Step ours{[&] { folder.Remove(QStringLiteral("TOC_*")); },
                    [&] { bench.Click(form.Button6); },
                    [&] { ExpectFile(folder, QStringLiteral("TOC_*.txt"), JoinLinesCrLf(lines)); }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    return {RatioLine(QStringLiteral("TOC-Einträge lesen, %1 entries").arg(Count(kGpsSmallEntries)),
                      medians, 3.0)};
}

}  // namespace gpscard::bench
