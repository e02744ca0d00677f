// The documents the programs write from a card's entries, in one table:
// `gpx` writes the first, `export --as NAME` the others, and both commands'
// help is made from it.
#pragma once

#include <QString>
#include <vector>

#include "documents/track_documents.h"

namespace gpscard {

struct DocumentFormat {
    QString name;   // as --as (or the command) names it
    QString title;  // as the help names it
    TrackDocumentWriter writer;
    QString summary;
    // Written by a command of its own rather than by export --as.
    bool ownCommand = false;
    // Bytes rather than text: never written onto a terminal.
    bool binary = false;
};

const std::vector<DocumentFormat>& DocumentFormats();

// The format of that name; nullptr when there is none.
const DocumentFormat* FindDocumentFormat(const QString& name);

}  // namespace gpscard
