/*
 * Holds the SQL that builds the catalog, as an array in which a step's position is the version it
 * starts from. Cards own imports and pictures, and pictures own files; the UNIQUE constraints
 * refuse a second row for the same card, entry and record hash, or for the same path in one
 * destination.
 */
#include "library/catalog_schema.h"

#include <iterator>

namespace gpscard {
namespace {

// Times are UTC, "YYYY-MM-DDTHH:MM:SSZ"; hashes are SHA-256 in lower-case hex.
constexpr SchemaStep kSteps[] = {
    {R"sql(
CREATE TABLE cards (
    id INTEGER PRIMARY KEY,
    label TEXT NOT NULL,
    size_bytes INTEGER NOT NULL,
    fingerprint TEXT NOT NULL,
    fingerprint_records INTEGER NOT NULL,
    first_seen TEXT NOT NULL
);
CREATE INDEX cards_by_label ON cards (label, size_bytes);
CREATE TABLE imports (
    id INTEGER PRIMARY KEY,
    card_id INTEGER NOT NULL REFERENCES cards (id),
    source TEXT NOT NULL,
    started_at TEXT NOT NULL,
    finished_at TEXT,
    pictures INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE pictures (
    id INTEGER PRIMARY KEY,
    card_id INTEGER NOT NULL REFERENCES cards (id),
    entry INTEGER NOT NULL,
    record_sha256 TEXT NOT NULL,
    taken_utc TEXT NOT NULL,
    import_id INTEGER NOT NULL REFERENCES imports (id),
    imported_at TEXT NOT NULL,
    UNIQUE (card_id, entry, record_sha256)
);
CREATE TABLE files (
    id INTEGER PRIMARY KEY,
    picture_id INTEGER NOT NULL REFERENCES pictures (id),
    destination TEXT NOT NULL,
    path TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('picture', 'sidecar')),
    size_bytes INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    verified_at TEXT NOT NULL,
    UNIQUE (destination, path)
);
CREATE INDEX files_by_picture ON files (picture_id);
)sql"},
};

}  // namespace

// The array has no end marker: valid indexes run from 0 to SchemaVersion() - 1.
const SchemaStep* SchemaSteps() { return kSteps; }

// Counted from the array, so an appended step raises the version by itself.
int SchemaVersion() { return int(std::size(kSteps)); }

}  // namespace gpscard
