// KMZ, as Google Earth opens it: a ZIP whose first entry is doc.kml, the
// pictures' thumbnails under files/, each placemark's balloon showing its
// thumbnail with the picture's times.
#include <QByteArray>

#include "documents/kml_body.h"
#include "documents/map_formats.h"
#include "documents/track_documents.h"
#include "documents/zip_writer.h"
#include "geo/geo_text.h"
#include "geo/local_time.h"
#include "pictures/thumbnail.h"

namespace gpscard {

namespace {

// Where the picture's thumbnail lies in the archive.
QString ThumbnailPath(const TrackEntry& t) { return QStringLiteral("files/") + t.pictureFile; }

// The balloon's HTML, as the escaped text of <description>: the thumbnail,
// the picture's name, its universal and its local time.
void ThumbnailBalloon(DocumentOut& out, const TrackEntry& t) {
    const HeldPoint p = HoldPoint(t.entry);
    out << "      <description>&lt;img src=&quot;"
        << XmlEscaped(QString::fromLatin1(PathReference(ThumbnailPath(t)))) << "&quot; width=&quot;"
        << QByteArray::number(kThumbnailEdge) << "&quot;/&gt;&lt;br/&gt;"
        << XmlEscaped(XmlEscaped(EntryFileName(t.entry)));
    if (p.time != HeldPoint::kNoTime) {
        out << "&lt;br/&gt;UTC ";
        out.UtcTime(p.time);
    }
    if (const std::optional<EntryLocalTime> local = LocalTimeOf(t.entry, std::nullopt)) {
        out << "&lt;br/&gt;";
        LocalTimeText(out, *local);
        out << ' ' << XmlEscaped(XmlEscaped(local->zone));
    }
    out << "</description>\n";
}

}  // namespace

bool WriteKmz(const TrackEntries& entries, const TrackDocumentOptions& options, DocumentOut& out) {
    ZipWriter zip(out, options.time);
    // doc.kml first: readers (and `file`) know a KMZ by it.
    zip.BeginDeflated(QStringLiteral("doc.kml"));
    DocumentOut kml([&](const char* data, size_t size) {
        zip.Write(data, size);
        return true;
    });
    if (!WriteKmlWith(entries, options, kml, ThumbnailBalloon) || !kml.Finish()) return false;
    zip.EndDeflated();
    // A picture that gives no thumbnail goes in as it is: the balloon then
    // shows the picture itself, brought down to the same width.
    const bool whole = entries(EntryPass::Whole, [&](const TrackEntry& t) {
        if (!IsMappedPicture(t) || !options.pictureBytes) return;
        const QByteArray picture = options.pictureBytes(t.entry);
        if (picture.isEmpty()) return;
        const std::optional<QByteArray> thumbnail = MakeThumbnail(picture);
        zip.AddStored(ThumbnailPath(t), thumbnail ? *thumbnail : picture);
    });
    return whole && zip.Finish();
}

}  // namespace gpscard
