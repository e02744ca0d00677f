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

// One card's export: the form with the card loaded, its floor and its run.
class ExportCase {
public:
    ExportCase(const BenchConfig& config, int entries)
        : entries_(entries),
          folder_(config, QStringLiteral("gps_%1").arg(entries)),
          image_(ReadWholeFile(config.inputs.GpsCard(entries))) {
        bench_.LoadImage(config.inputs.GpsCard(entries));
        floor = {{},
                 [this] { lines_ = DecodeAndFormatTrack(image_); },
                 [this] { ExpectEqual(lines_.table.size(), entries_, "floor table lines"); }};
        ours = {[this] {
                    folder_.Enter();
                    folder_.Remove(QStringLiteral("GPS_*"));
                },
                [this] { bench_.Click(bench_.form().Button7); }, [this] { Check(); }};
    }
    Step floor, ours;

private:
    void Check() {
        ExpectEqual(bench_.form().Memo1.Count(), qsizetype{kEntryReportLines} * entries_,
                    "report lines");
        ExpectFile(folder_, QStringLiteral("GPS_*.txt"), JoinLinesCrLf(lines_.table));
        ExpectFile(folder_, QStringLiteral("GPS_*.gpx"), JoinLinesCrLf(lines_.gpx));
    }

    int entries_;
    CaseFolder folder_;
    QByteArray image_;
    BenchForm bench_;
    TrackLines lines_;
};

}  // namespace

std::vector<ResultLine> GpsExportCase(const BenchConfig& config) {
    ExportCase small(config, kGpsSmallEntries);
    ExportCase large(config, kGpsLargeEntries);
    // All four take turns, so that the growth compares runs made side by side.
    const std::vector<double> ms =
        MeasureInTurns(config.repeats, {&small.floor, &small.ours, &large.floor, &large.ours});
    const QString name = QStringLiteral("GPS-Datensatz auslesen, %1 entries");
    return {
        RatioLine(name.arg(Count(kGpsSmallEntries)), {ms[0], ms[1]}, 3.0),
        RatioLine(name.arg(Count(kGpsLargeEntries)), {ms[2], ms[3]}, 3.0),
        GrowthLine(QStringLiteral("GPS-Datensatz auslesen, 20,000 vs 10,000"), ms[3], ms[1], 2.2)};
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
