// A record, not a case with a goal: the program's hand-written GPX, KML
// and GeoJSON writers against QXmlStreamWriter and QJsonDocument writing
// the same documents of a million entries, in memory, by turns.
//
//   gpscard_qt_writers [RUNS [gpx,kml,geojson]]   (bench/qt_writers.sh builds and runs it)
//
// The program's writers make each document from the entries, local times
// and all. Qt's writers get that document's content ready made, as XML
// events or a tree of plain values read from it beforehand, and only build
// and write it; what they write is checked to hold the same elements,
// attributes and texts, or the same JSON values.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "documents/track_documents.h"
#include "qt_replay.h"

namespace gpscard::bench {
namespace {

constexpr int kEntries = 1'000'000;

// Back and forth between 0 and `top`, a step at a time.
double Zigzag(int i, int top) {
    const int phase = i % (2 * top);
    return phase <= top ? phase : 2 * top - phase;
}

// Every entry a picture with a position, a height and a time, the clock
// going back every twelve hours (a new line of the track), each picture
// named as extract names it.
std::vector<TrackEntry> MakeEntries() {
    std::vector<TrackEntry> entries;
    entries.reserve(kEntries);
    for (int i = 1; i <= kEntries; ++i) {
        TocEntry e;
        e.FolderName = "BILDER";
        e.FileName = QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')).toLatin1();
        e.DateBytes = {21, 6, 24};
        e.Hour = 8 + i / 3600 % 12;
        e.Minute = i / 60 % 60;
        e.Second = i % 60;
        e.North = static_cast<float>(47.5 + Zigzag(i, 200'000) * 1e-4);
        e.East = static_cast<float>(11.25 + Zigzag(i, 200'000) * 2e-4);
        e.Altitude = 500.0f + static_cast<float>(i % 200) * 0.7f;
        e.StartSector = 2 * i;
        e.EndSector = 2 * i + 1;
        e.EndSegmentBytes = 300;
        entries.push_back({e, QString::fromLatin1(e.FileName) + QStringLiteral("_2024-06-21.jpg")});
    }
    return entries;
}

// Into `bytes`, whose room is kept from run to run.
bool WriteOurs(TrackDocumentWriter write, const std::vector<TrackEntry>& entries,
               QByteArray& bytes) {
    const TrackEntries pass = [&](EntryPass kind, const EntryVisitor& visit) {
        for (const TrackEntry& t : entries)
            visit(kind == EntryPass::Whole ? t : TrackEntry{t.entry, {}});
        return true;
    };
    const TrackDocumentOptions options{
        "BENCHGPS",
        QStringLiteral("gpscard-cli"),
        QDateTime(QDate(2024, 6, 21), QTime(12, 0), QTimeZone::utc()),
        {}};
    bytes.resize(0);
    DocumentOut out([&](const char* data, size_t size) {
        bytes.append(data, static_cast<qsizetype>(size));
        return true;
    });
    return write(pass, options, out) && out.Finish();
}

struct Times {
    std::vector<double> ms;
    double Median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double Min() const { return *std::min_element(ms.begin(), ms.end()); }
};

double Time(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void Print(const char* what, const Times& t, qsizetype bytes) {
    std::printf("%-44s median %8.1f ms  min %8.1f ms  (%d runs, %.1f MB)\n", what, t.Median(),
                t.Min(), static_cast<int>(t.ms.size()), static_cast<double>(bytes) / 1e6);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "gpscard_qt_writers: %s\n", what);
    std::exit(1);
}

// Ours and the XML writer by turns on one document.
void CompareXml(const char* name, TrackDocumentWriter write, const std::vector<TrackEntry>& entries,
                int runs) {
    QByteArray bytes;
    if (!WriteOurs(write, entries, bytes)) Fail("the program's writer failed");
    const qsizetype size = bytes.size();
    const std::vector<XmlEvent> events = ReadXmlEvents(bytes);
    if (events.empty()) Fail("the program's document does not parse");
    QByteArray written;
    WriteWithQXmlStreamWriter(events, written);
    if (!HoldsXmlEvents(written, events)) Fail("QXmlStreamWriter wrote another document");
    Times ours, qt;
    for (int r = 0; r < runs; ++r) {
        ours.ms.push_back(Time([&] {
            if (!WriteOurs(write, entries, bytes) || bytes.size() != size) Fail("ours changed");
        }));
        qt.ms.push_back(Time([&] { WriteWithQXmlStreamWriter(events, written); }));
    }
    const qsizetype qtBytes = written.size();
    Print((QByteArray(name) + ", hand-written writer").constData(), ours, size);
    Print((QByteArray(name) + ", QXmlStreamWriter").constData(), qt, qtBytes);
}

void CompareJson(const char* name, TrackDocumentWriter write,
                 const std::vector<TrackEntry>& entries, int runs) {
    QByteArray bytes;
    if (!WriteOurs(write, entries, bytes)) Fail("the program's writer failed");
    const qsizetype size = bytes.size();
    const JsonNode tree = ReadJsonTree(bytes);
    if (tree.kind != JsonNode::Kind::Object) Fail("the program's document does not parse");
    if (!SameJson(WriteWithQJsonDocument(tree), bytes))
        Fail("QJsonDocument wrote another document");
    Times ours, qt;
    qsizetype qtBytes = 0;
    for (int r = 0; r < runs; ++r) {
        ours.ms.push_back(Time([&] {
            if (!WriteOurs(write, entries, bytes) || bytes.size() != size) Fail("ours changed");
        }));
        qt.ms.push_back(Time([&] { qtBytes = WriteWithQJsonDocument(tree).size(); }));
    }
    Print((QByteArray(name) + ", hand-written writer").constData(), ours, size);
    Print((QByteArray(name) + ", QJsonDocument").constData(), qt, qtBytes);
}

}  // namespace
}  // namespace gpscard::bench

int main(int argc, char** argv) {
    using namespace gpscard::bench;
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString only =
        argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("gpx,kml,geojson");
    const std::vector<gpscard::TrackEntry> entries = MakeEntries();
    if (only.contains(u"gpx")) CompareXml("GPX, 1M entries", gpscard::WriteGpx, entries, runs);
    if (only.contains(u"kml")) CompareXml("KML, 1M entries", gpscard::WriteKml, entries, runs);
    if (only.contains(u"geojson"))
        CompareJson("GeoJSON, 1M entries", gpscard::WriteGeoJson, entries, runs);
    return 0;
}
