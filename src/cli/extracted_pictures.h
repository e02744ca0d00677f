#pragma once

#include <QString>
#include <memory>

#include "cli/command_table.h"
#include "cli/geotag_step.h"
#include "map/map_writer.h"

namespace gpscard::cli {

struct OpenedCard;

// The map's pictures written as extract writes them: read in runs, a
// sector that can't be read as zeros, a picture the source holds only in
// part left out, tagged and with a sidecar as `geo` asks; each problem on
// stderr as extract tells it (the paths are not printed: the map tells its
// page's).
class ExtractedPictures : public MapPictureWriter {
public:
    ExtractedPictures(CommandContext& context, OpenedCard& card, bool force,
                      const GeotagSettings& geo);
    ~ExtractedPictures() override;
    bool Write(int32_t n, const TocEntry& entry, const QString& path, PictureTap& tap) override;
    // The problems told so far.
    int Problems() const;

private:
    struct State;
    std::unique_ptr<State> run_;
};

}  // namespace gpscard::cli
