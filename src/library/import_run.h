#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>

#include "card/card_layout.h"
#include "geo/place_names.h"

namespace gpscard {

class CardReader;
class Catalog;

// What one import is asked to do.
struct ImportRequest {
    QString library;  // LIBRARY, which holds the catalog
    QString backup;   // --also BACKUP; empty for none
    QString pattern;  // the names, with folders, below each destination
    std::optional<QTimeZone> zone;
    PlaceSettings places;  // for {city} {region} {country} {cc} in the names
    bool restore = false;  // write anew imported pictures whose files are gone
    QString source;        // the card as the user named it, for the catalog
};

// What the command adds around the import: tags, messages, output lines.
class ImportVoice {
public:
    virtual ~ImportVoice() = default;
    // The picture as it is to be written (tagged, when asked), and its
    // sidecar's bytes (empty for none); problems are told and counted there.
    struct Prepared {
        QByteArray picture;
        QByteArray sidecar;
    };
    virtual Prepared Prepare(int32_t n, const TocEntry& entry, QByteArray picture) = 0;
    // "entry N: code: text", told on stderr and counted.
    virtual void Problem(int32_t n, const QString& text) = 0;
    // A file written (or found already written) and verified.
    virtual void Written(const QString& path) = 0;
    // Ctrl-C or SIGTERM came: the import ends before the next picture.
    virtual bool Interrupted() = 0;
};

struct ImportTotals {
    int64_t imported = 0;  // new in the catalog
    int64_t restored = 0;
    int64_t known = 0;  // imported before, left alone
    bool interrupted = false;
};

// A destination that takes no more files (full, read only, failing): the
// import ends there, every picture marked so far whole in every destination.
struct ImportStopped {
    QString text;
};

// Imports the card's picture entries the catalog lacks: each is read from
// the card, prepared, written and verified in every destination, and only
// then marked imported with its files, in one transaction. An imported
// entry is not read again. Raises ImportStopped, and CatalogError.
ImportTotals ImportCard(CardReader& reader, const MasterToc& toc, Catalog& catalog,
                        const ImportRequest& request, ImportVoice& voice);

}  // namespace gpscard
