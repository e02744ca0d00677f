// Merging our GPS and date properties into a sidecar a photo manager wrote:
// what comes back reads back with our values, or the sidecar is left alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

#include "geo/xmp_sidecar.h"

namespace gpscard::testing {
namespace {

// Merges one sidecar, made from a fixed entry, into several existing ones and checks which merges
// are accepted. Munich supplies the entry behind our side, Packet wraps attributes into a small
// existing sidecar. An accepted result must hold our latitude and survive a second merge.
TocEntry Munich() {
    TocEntry entry;
    entry.FolderName = "BILDER";
    entry.FileName = "IMG0001";
    // Day, month, two-digit year: 21 June 2026.
    entry.DateBytes = {21, 6, 26};
    entry.Hour = 7;
    entry.Minute = 41;
    entry.North = 48.137154;
    entry.East = 11.576124;
    entry.Altitude = 519.5;
    return entry;
}

// Both arguments land inside the one rdf:Description start tag, so they must be written as XML
// attributes.
QByteArray Packet(const QByteArray& namespaces, const QByteArray& properties) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" " +
           namespaces + " " + properties + "/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
}

TEST(XmpMergeTest, TheMergeReadsBackWithOurValuesOrLeavesTheSidecarAlone) {
    const QByteArray ours = XmpSidecar(Munich(), QTimeZone::utc(), true);
    ASSERT_FALSE(ours.isEmpty());
    QFile finding(QStringLiteral(GPSCARD_SOURCE_DIR "/tests/fuzz/findings/sidecar_merge/"
                                                    "exif_prefix_bound_to_the_tiff_namespace.xmp"));
    ASSERT_TRUE(finding.open(QIODevice::ReadOnly));
    const struct {
        const char* what;
        QByteArray existing;
        bool merged;
    } cases[] = {
        {"a rating", Packet("xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"", "xmp:Rating=\"4\""),
         true},
        {"an earlier position",
         Packet("xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"",
                "exif:GPSLatitude=\"10,0.000000S\""),
         true},
        {"the exif prefix bound to the TIFF namespace", finding.readAll(), false},
        {"no XMP", "my notes <at all", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QByteArray> merged = MergeXmpSidecar(c.existing, ours);
        // Stops here on a mismatch, so the dereferences below never meet an empty optional.
        ASSERT_EQ(merged.has_value(), c.merged);
        if (!merged) continue;
        // Degrees, then decimal minutes: 48.137154 leaves 0.137154 * 60 = 8.229240, north.
        EXPECT_TRUE(merged->contains("exif:GPSLatitude=\"48,8.229240N\"")) << merged->data();
        // Matters for the earlier position, whose southern latitude must be replaced, not kept
        // beside ours.
        EXPECT_FALSE(merged->contains("10,0.000000S"));
        // The merged sidecar merges again to the same.
        EXPECT_EQ(MergeXmpSidecar(*merged, ours), merged);
    }
}

}  // namespace
}  // namespace gpscard::testing
