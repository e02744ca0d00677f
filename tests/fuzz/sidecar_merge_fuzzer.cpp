// Feeds arbitrary bytes, as an existing sidecar, to the merge that puts this
// program's GPS and date properties into it. What it gives back is XMP that
// the merge reads again, holding our position; anything else (a crash, a
// sanitizer report, an escaping exception, a broken promise below) is a
// finding.

#include <QTimeZone>
#include <cstdio>
#include <cstdlib>

#include "geo/xmp_sidecar.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "sidecar_merge_fuzzer: %s\n", what);
    std::abort();
}

QByteArray Ours() {
    gpscard::TocEntry entry;
    entry.FolderName = "BILDER";
    entry.FileName = "FUZZ";
    entry.DateBytes = {21, 6, 26};
    entry.Hour = 7;
    entry.Minute = 41;
    entry.Second = 1;
    entry.North = 48.137154;
    entry.East = 11.576124;
    entry.Altitude = 519.5;
    return gpscard::XmpSidecar(entry, QTimeZone("Europe/Berlin"), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray ours = Ours();
    if (ours.isEmpty()) Broken("no sidecar of our own");
    const QByteArray existing(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> merged = gpscard::MergeXmpSidecar(existing, ours);
    if (!merged) return 0;
    if (!merged->contains("GPSLatitude")) Broken("the merged sidecar lost our position");
    const std::optional<QByteArray> again = gpscard::MergeXmpSidecar(*merged, ours);
    if (!again) Broken("the merged sidecar is refused");
    return 0;
}
