// The KML document that KML and KMZ share; they differ in what a picture's
// balloon shows.
#pragma once

#include <functional>

#include "documents/document_out.h"
#include "documents/track_documents.h"

namespace gpscard {

// Writes a placemark's <description> (or nothing).
using KmlBalloon = std::function<void(DocumentOut& out, const TrackEntry& t)>;

bool WriteKmlWith(const TrackEntries& entries, const TrackDocumentOptions& options,
                  DocumentOut& out, const KmlBalloon& balloon);

}  // namespace gpscard
