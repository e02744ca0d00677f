#pragma once

#include <QByteArray>
#include <QList>
#include <string>

#include "card/card_layout.h"
#include "card/sector_source.h"
#include "geo/place_names.h"
#include "platform/core/json_line.h"

namespace gpscard::cli {

// Stable English codes of what is wrong with an entry, for scripts.
inline const QString kStatusOk = QStringLiteral("ok");
inline const QString kStatusBeyondEnd = QStringLiteral("beyond_end");
inline const QString kStatusSectorsOutside = QStringLiteral("sectors_outside");
inline const QString kStatusBadExtent = QStringLiteral("bad_extent");
inline const QString kStatusNoPosition = QStringLiteral("no_position");
inline const QString kStatusEntryUnreadable = QStringLiteral("entry_unreadable");

// The status of entry n, told without reading its file: past the end of the
// source; its record could not be read; a picture whose sector numbers can't
// be used, or whose sectors leave the source; an entry (other than INIT)
// without a position; else ok.
QString EntryStatus(const TocEntry& entry, bool pastEnd, bool unreadable, SectorSource& source);

// One row of `list`: the fields as stored, the hour in universal time; as
// TSV fields or as one JSON object.
QList<QByteArray> EntryHeader();
QList<QByteArray> EntryRow(int32_t n, const TocEntry& entry, const QString& status);
// The JSON object is put at the end of `out` (a listing reuses one buffer
// for all its lines), with the place where the entry was taken (city,
// region, country, country_code; null where unknown).
void AppendEntryJson(std::string& out, int32_t n, const TocEntry& entry, const QString& status,
                     const PlaceNames& place = {});

}  // namespace gpscard::cli
