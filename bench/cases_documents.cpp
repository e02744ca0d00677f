// gpscard-cli gpx and export --as kml|geojson|csv over a card of a million
// entries: each against a plain formatter writing the same bytes into a
// file, and its peak memory against the same command over a small card.
#include <QFile>
#include <algorithm>

#include "cases.h"
#include "child_process.h"
#include "plain_documents.h"
#include "plain_format.h"

namespace gpscard::bench {
namespace {

const QString kCli = QStringLiteral(GPSCARD_CLI_PROGRAM);
const char kCreator[] = "gpscard-cli " GPSCARD_VERSION;
// As long as a time of making; put in its place in the program's GPX.
const char kMadeAt[] = "0000-00-00T00:00:00Z";

struct Document {
    const char* name;
    QStringList command;
    PlainDocumentKind kind;
};

const Document kDocuments[] = {
    {"gpx", {QStringLiteral("gpx")}, PlainDocumentKind::Gpx},
    {"kml",
     {QStringLiteral("export"), QStringLiteral("--as"), QStringLiteral("kml")},
     PlainDocumentKind::Kml},
    {"geojson",
     {QStringLiteral("export"), QStringLiteral("--as"), QStringLiteral("geojson")},
     PlainDocumentKind::GeoJson},
    {"csv",
     {QStringLiteral("export"), QStringLiteral("--as"), QStringLiteral("csv")},
     PlainDocumentKind::Csv},
};

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + path);
    return file.readAll();
}

// The program's document with its time of making as the floor writes it.
QByteArray Steady(QByteArray document) {
    const QByteArray before = "</name>\n    <time>";
    const qsizetype at = document.indexOf(before);
    if (at >= 0 && at < 512) document.replace(at + before.size(), sizeof kMadeAt - 1, kMadeAt);
    return document;
}

ResultLine TimeLine(const BenchConfig& config, const Document& document, const QString& card,
                    const CaseFolder& folder) {
    const QString floorPath = folder.Path(QStringLiteral("floor.") + document.name);
    const QString ourPath = folder.Path(QStringLiteral("ours.") + document.name);
    const QString stdoutPath = folder.Path(QStringLiteral("stdout.txt"));
    std::string plain;
    const std::vector<KnownLocalTime> locals = KnownLocalTimes(ReadCardTables(card));
    const Step floor{[&] { QFile::remove(floorPath); },
                     [&] {
                         const QByteArray image = ReadCardTables(card);
                         FormatDocumentPlainly(image, locals, document.kind, kCreator, kMadeAt,
                                               plain);
                         WriteInOneGo(plain, floorPath);
                     },
                     // Gone before the other side runs, as ours is below.
                     [&] { QFile::remove(floorPath); }};
    int exitCode = -1;
    const Step ours{
        [&] { QFile::remove(ourPath); },
        [&] {
            exitCode = RunProgram(
                kCli, document.command + QStringList{QStringLiteral("-o"), ourPath, card},
                stdoutPath);
        },
        [&] {
            if (exitCode != 0)
                throw BenchError(
                    QStringLiteral("%1 exited with %2").arg(document.name).arg(exitCode));
            const QByteArray got = Steady(ReadFileBytes(ourPath));
            if (got.toStdString() != plain) {
                // Both kept for a look (the case's folder goes at its end).
                const QString kept =
                    config.inputs.dir + QStringLiteral("/differs.") + document.name;
                QFile::remove(kept + QStringLiteral(".ours"));
                QFile::copy(ourPath, kept + QStringLiteral(".ours"));
                WriteInOneGo(plain, kept + QStringLiteral(".floor"));
                throw BenchError(QStringLiteral("%1 differs from the floor's bytes (both in %2.*)")
                                     .arg(document.name, kept));
            }
            // Gone before the floor runs, so that it doesn't run beside
            // hundreds of megabytes on their way to the disk.
            QFile::remove(ourPath);
        }};
    // A run takes seconds; five turns are enough for a median.
    const Medians medians = MeasurePair(std::min(config.repeats, 5), floor, ours);
    return RatioLine(QStringLiteral("gpscard-cli %1, 1M entries").arg(document.name), medians, 1.5);
}

ResultLine MemoryOf(const BenchConfig& config, const Document& document, const QString& card,
                    const QString& small, const CaseFolder& folder) {
    const QString out = folder.Path(QStringLiteral("document.out"));
    const auto peakMiB = [&](const QString& source) {
        const ChildPeak peak = PeakOfProgram(
            config.self, kCli, document.command + QStringList{QStringLiteral("-o"), out, source},
            folder.Path(QStringLiteral("stdout.txt")));
        QFile::remove(out);
        if (peak.exitCode != 0)
            throw BenchError(
                QStringLiteral("%1 exited with %2").arg(document.name).arg(peak.exitCode));
        return static_cast<double>(peak.maxRssKiB) / 1024.0;
    };
    const double idle = peakMiB(small);
    return MemoryLine(QStringLiteral("gpscard-cli %1, 1M entries: peak").arg(document.name),
                      peakMiB(card), idle, 64);
}

}  // namespace

std::vector<ResultLine> CliDocumentsCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("cli_documents"));
    const QString card = config.inputs.GpsCard(kGpsMemoryEntries);
    const QString small = config.inputs.SparseCard(kSparseSmallBytes);
    std::vector<ResultLine> lines;
    for (const Document& document : kDocuments) {
        const QString name = QStringLiteral("gpscard-cli %1, 1M entries").arg(document.name);
        try {
            lines.push_back(TimeLine(config, document, card, folder));
            lines.push_back(MemoryOf(config, document, card, small, folder));
        } catch (const BenchError& error) {
            lines.push_back(ErrorLine(name, QString::fromUtf8(error.what())));
        }
    }
    return lines;
}

}  // namespace gpscard::bench
