// A few entries of a walk for the track documents: a start entry, pictures
// with and without a fix, a clock that jumps back and an impossible date.
#pragma once

#include <QTimeZone>
#include <vector>

#include "documents/track_documents.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {

// Supplies a fixed walk and turns it into whole documents in memory. Named fills the folder and
// file name into its own copy of an entry and returns it, which lets WalkEntries build its list in
// one expression. Document runs a writer over the entries and collects its output, and the four
// short functions at the end pick the writer. The expected values in the tests rest on these
// entries and on WalkOptions, so a change here changes them too.
inline TocEntry Named(TocEntry e, const QByteArray& folder, const QByteArray& file) {
    e.FolderName = folder;
    e.FileName = file;
    return e;
}

// Dates are day, month and two-digit year, so {1, 13, 24} is the impossible one. Card names are
// single-byte text (E4) while the picture names are Unicode. An empty picture name marks an entry
// without a picture, which can still be a track point.
inline std::vector<TrackEntry> WalkEntries() {
    return {
        {Named(Entry(48.1f, 11.25f, 512.0f, {21, 6, 24}, 10, 0, 0), "INIT", "START"), {}},
        {Named(Entry(48.137154f, 11.576124f, 519.5f, {21, 6, 24}, 10, 5, 0), "BILDER",
               "IMG 1&\xE4"),
         QStringLiteral("IMG 1&\u00e4_20240621_100500.jpg")},
        {Named(Entry(0.0f, 0.0f, 0.0f, {21, 6, 24}, 10, 6, 0), "BILDER", "NOFIX"),
         QStringLiteral("NOFIX_20240621_100600.jpg")},
        {Named(Entry(-33.875f, 18.5f, -3.0f, {21, 6, 24}, 10, 2, 0), "BILDER", "IMG2"),
         QStringLiteral("IMG2_20240621_100200.jpg")},
        {Named(Entry(47.75f, 180.0f, 100.0f, {1, 13, 24}, 10, 3, 0), "TEXT", "NOTIZ"), {}},
    };
}

// The whole document a writer makes of `entries`; empty when it gave up.
inline QByteArray Document(TrackDocumentWriter write, const std::vector<TrackEntry>& entries,
                           const TrackDocumentOptions& options) {
    QByteArray bytes;
    DocumentOut out([&](const char* data, size_t size) {
        bytes.append(data, static_cast<qsizetype>(size));
        return true;
    });
    const bool whole = write(
        [&](EntryPass, const EntryVisitor& visit) {
            // The kind of pass is ignored: each call visits the full list from the start, so a
            // writer may go through it more than once.
            for (const TrackEntry& t : entries) visit(t);
            return true;
        },
        options, out);
    // Finish runs before the bytes are copied, because output may still be held back until then.
    // It is not called when the writer has failed.
    return whole && out.Finish() ? bytes : QByteArray();
}
inline QByteArray GpxDocument(const std::vector<TrackEntry>& entries,
                              const TrackDocumentOptions& options) {
    return Document(WriteGpx, entries, options);
}
inline QByteArray KmlDocument(const std::vector<TrackEntry>& entries,
                              const TrackDocumentOptions& options) {
    return Document(WriteKml, entries, options);
}
inline QByteArray GeoJsonDocument(const std::vector<TrackEntry>& entries,
                                  const TrackDocumentOptions& options) {
    return Document(WriteGeoJson, entries, options);
}
inline QByteArray CsvDocument(const std::vector<TrackEntry>& entries,
                              const TrackDocumentOptions& options) {
    return Document(WriteCsv, entries, options);
}

inline TrackDocumentOptions WalkOptions() {
    // The length is given because the literal holds zero bytes: seven characters and nine zeros
    // make 16. The markup characters test the escaping, and the fixed time keeps the output the
    // same on each run.
    return {QByteArray("DEMO<&>\0\0\0\0\0\0\0\0\0", 16), QStringLiteral("gpscard-test 1.0"),
            QDateTime(QDate(2024, 6, 21), QTime(12, 0), QTimeZone::utc()),
            QStringLiteral("Bilder aus")};
}

}  // namespace gpscard::testing
