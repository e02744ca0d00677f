// "GPS-Datensatz auslesen" and "TOC-Einträge lesen": the loops over entries,
// against a plain formatter writing the same bytes.
#include <QFile>
#include <QLocale>

#include "bench_form.h"
#include "cases.h"
#include "plain_format.h"

namespace gpscard::bench {
namespace {

// The plain report has ten lines an entry, so n entries must give 10 * n lines. The TOC listing
// adds three to each.
constexpr int kEntryReportLines = 10;

// The English locale is fixed so that the labels read the same on any machine: 10000 becomes
// "10,000".
QString Count(int n) { return QLocale(QLocale::English).toString(n); }

void ExpectEqual(qsizetype actual, qsizetype expected, const char* what) {
    if (actual != expected)
        throw BenchError(QStringLiteral("%1: %2, not %3").arg(what).arg(actual).arg(expected));
}

// The view takes the string's size along, so the comparison neither copies the floor's text nor
// stops at a zero byte.
void ExpectSameBytes(QByteArrayView ours, const std::string& floor, const QString& what) {
    if (ours != QByteArrayView(floor.data(), static_cast<qsizetype>(floor.size())))
        throw BenchError(what + QStringLiteral(" differs from the plain formatter's bytes"));
}

// The one file matching `pattern`, which must hold exactly `expected`.
void ExpectFile(const CaseFolder& folder, const QString& pattern, const std::string& expected) {
    // No match and two matches both fail, so the files of an earlier run have to be removed before
    // the next one starts.
    const QStringList files = folder.Files(pattern);
    if (files.size() != 1) throw BenchError(QStringLiteral("no single %1").arg(pattern));
    ExpectSameBytes(ReadWholeFile(folder.Path(files.front())), expected, files.front());
}

// One card's export: the form with the card loaded, its floor and its run.
class ExportCase {
public:
    // The steps' lambdas hold `this`, and GpsExportCase passes on pointers to the steps. An
    // ExportCase must therefore stay where it was built: a copy's steps would still work on the
    // first object. Reading the tables and loading the form happen here, outside the timed steps.
    ExportCase(const BenchConfig& config, int entries)
        : entries_(entries),
          folder_(config, QStringLiteral("gps_%1").arg(entries)),
          image_(ReadCardTables(config.inputs.GpsCard(entries))) {
        bench_.LoadImage(config.inputs.GpsCard(entries));
        floor = {[this] {
                     // Entered before each run and not just once, because the other card's steps
                     // run in between and enter their own folder.
                     folder_.Enter();
                     folder_.Remove(QStringLiteral("floor.*"));
                 },
                 [this] {
                     // Fills track_, which Check() compares with later. The floor must have run
                     // before ours, as the order given to MeasureInTurns sees to.
                     FormatTrackPlainly(image_, track_);
                     WriteInOneGo(track_.table, folder_.Path(QStringLiteral("floor.txt")));
                     WriteInOneGo(track_.gpx, folder_.Path(QStringLiteral("floor.gpx")));
                 },
                 {}};
        ours = {[this] {
                    folder_.Enter();
                    folder_.Remove(QStringLiteral("GPS_*"));
                },
                [this] { bench_.Click(bench_.form().Button7); }, [this] { Check(); }};
    }
    Step floor, ours;

private:
    void Check() {
        const TForm1& form = bench_.form();
        // The count comes first: a missing line is then reported with both numbers and not just as
        // differing bytes.
        ExpectEqual(form.Memo1.Count(), qsizetype{kEntryReportLines} * entries_, "report lines");
        ExpectSameBytes(form.Memo1.TextCrLf(), track_.report, QStringLiteral("the report"));
        ExpectFile(folder_, QStringLiteral("GPS_*.txt"), track_.table);
        ExpectFile(folder_, QStringLiteral("GPS_*.gpx"), track_.gpx);
    }

    int entries_;
    CaseFolder folder_;
    QByteArray image_;
    BenchForm bench_;
    PlainTrack track_;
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
        RatioLine(name.arg(Count(kGpsSmallEntries)), {ms[0], ms[1]}, 2.0),
        RatioLine(name.arg(Count(kGpsLargeEntries)), {ms[2], ms[3]}, 2.0),
        GrowthLine(QStringLiteral("GPS-Datensatz auslesen, 20,000 vs 10,000"), ms[3], ms[1], 2.2)};
}

std::vector<ResultLine> TocListingCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("listing"));
    const QString card = config.inputs.GpsCard(kGpsSmallEntries);
    const QByteArray image = ReadCardTables(card);
    BenchForm bench;
    TForm1& form = bench.form();
    bench.LoadImage(card);
    bench.Event([&] { form.CheckBox1.SetChecked(true); });

    const QString listing = folder.Path(QStringLiteral("floor.txt"));
    // Written by the floor and read by the check of our run, so the floor has to go first.
    std::string text;
    const Step floor{[&] { QFile::remove(listing); },
                     [&] {
                         FormatListingPlainly(image, text);
                         WriteInOneGo(text, listing);
                     },
                     {}};
    const Step ours{
        [&] { folder.Remove(QStringLiteral("TOC_*")); }, [&] { bench.Click(form.Button6); },
        [&] {
            // Thirteen lines an entry: the ten of the report and three more.
            ExpectEqual(form.Memo1.Count(), qsizetype{kEntryReportLines + 3} * kGpsSmallEntries,
                        "listing lines");
            ExpectFile(folder, QStringLiteral("TOC_*.txt"), text);
        }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    return {RatioLine(QStringLiteral("TOC-Einträge lesen, %1 entries").arg(Count(kGpsSmallEntries)),
                      medians, 2.0)};
}

}  // namespace gpscard::bench
