// Feeds arbitrary picture bytes and entry fields to the geotagger and to
// the documents made from an entry. A picture comes back tagged or exactly
// as it came; anything else (a crash, a sanitizer report, an escaping
// exception, a broken promise below) is a finding.

#include <cstdio>
#include <cstdlib>

#include "documents/track_documents.h"
#include "geo/geotag.h"
#include "geo/gps_tags.h"
#include "geo/xmp_sidecar.h"
#include "geotag_fuzz_input.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "geotag_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gpscard;
    const fuzz::GeotagFuzzInput in = fuzz::DecodeGeotagFuzzInput(data, size);
    const GeotagResult result = GeotagJpeg(in.picture, in.entry, in.zone);
    const auto tags = ComputeGpsTags(in.entry);
    if (!result.tagged) {
        if (result.bytes != in.picture) Broken("an untagged picture changed");
        if (result.problems.empty()) Broken("an untagged picture without a problem");
    } else {
        if (!tags) Broken("tagged without a usable position");
        if (!ReadsGpsPosition(result.bytes)) Broken("a tagged picture the library can't read");
        const bool dated = tags->date && tags->utcTime && in.zone.isValid();
        if ((dated || result.hadDateTimeOriginal) && !HasDateTimeOriginal(result.bytes))
            Broken("the tagged picture lost its recording time");
        // Tagging again finds a picture it can read.
        if (!GeotagJpeg(result.bytes, in.entry, in.zone).tagged)
            Broken("a tagged picture is refused");
    }
    if (XmpSidecar(in.entry, in.zone, true).isEmpty() == bool(tags))
        Broken("a sidecar without a position, or none with one");
    const std::vector<TrackEntry> entries{{in.entry, QStringLiteral("a b.jpg")}};
    const TrackDocumentOptions options{"FUZZ", "fuzz", {}, "pics"};
    for (const TrackDocumentWriter write : {WriteGpx, WriteKml, WriteGeoJson, WriteCsv}) {
        size_t bytes = 0;
        DocumentOut out([&](const char*, size_t n) {
            bytes += n;
            return true;
        });
        const bool whole = write(
            [&](EntryPass, const EntryVisitor& visit) {
                for (const TrackEntry& t : entries) visit(t);
                return true;
            },
            options, out);
        if (!whole || !out.Finish()) Broken("a document given up");
        if (bytes == 0) Broken("an empty document");
    }
    return 0;
}
