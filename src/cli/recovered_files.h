#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "card/card_layout.h"
#include "card/rescue_map.h"
#include "cli/command_table.h"
#include "cli/geotag_step.h"

namespace gpscard::cli {

struct OpenedCard;

// recover's pictures written as extract writes them: never over a file
// unasked (unless `force`), under their name only when complete, tagged and
// with a sidecar as `geo` asks. A picture the source holds only in part is
// written with what it holds; with `map`, one the rescue did not get whole
// is told and written with zeros there. Nothing is printed on stdout; each
// problem is told on stderr as extract tells it.
class RecoveredFiles {
public:
    RecoveredFiles(CommandContext& context, OpenedCard& card, bool force, const GeotagSettings& geo,
                   std::optional<RescueMap> map);
    ~RecoveredFiles();

    // Picture entry n, read from the card; false when it was left out.
    bool WriteEntry(int32_t n, const TocEntry& entry, const QString& path, bool makeFolders);
    // Bytes found on the card, tagged from `entry` when given.
    bool WriteHeld(const QString& what, const QString& path, const QByteArray& bytes,
                   const TocEntry* entry, bool makeFolders);
    const std::optional<RescueMap>& Map() const;
    // The problems told so far.
    int Problems() const;

private:
    struct State;
    std::unique_ptr<State> run_;
};

}  // namespace gpscard::cli
