#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "card/card_layout.h"
#include "card/rescue.h"
#include "card/rescue_map.h"

namespace gpscard {

class SectorSource;

// A rescue in the order the card's table gives, found stage by stage as the
// table comes in: the Master-TOC, then the TOC's sectors, then the pictures
// whose records came, in card order, then the rest of the used part, then
// with `wholeDevice` the rest of the source (all of it when the table can't
// tell the used part). Each stage's copy phase runs before the next is
// planned; for the table (the plan is read from it), the pictures and the
// used part (what can be had of them comes before the rest of the source)
// trimming and scraping too. The later phases then go over all stages in the
// same order.
class TableOrder {
public:
    // `image` opens the image as rescued so far, for reading the table.
    TableOrder(Rescue& rescue, const RescueMap& map,
               std::function<std::unique_ptr<SectorSource>()> image, bool wholeDevice);

    // The copy phase, stage by stage; false when stopped or a write failed.
    bool Copy();
    // Trimming, scraping and retrying over the stages.
    bool Finish() { return rescue_.Finish(areas_); }
    // The bytes the image is to hold: the used part to the end of its last
    // sector (as the rescue reads whole sectors), or the whole source.
    int64_t ImageBytes() const;

private:
    // The copy phase over `spans`; with `settle`, trimming and scraping too.
    bool Stage(const std::vector<SectorSpan>& spans, bool settle = false);
    std::vector<SectorSpan> PictureSpans(SectorSource& table, int32_t entries) const;
    std::optional<int64_t> UsedBytes(SectorSource& table, const MasterToc& toc,
                                     int32_t entries) const;

    Rescue& rescue_;
    const RescueMap& map_;
    std::function<std::unique_ptr<SectorSource>()> image_;
    int64_t sectors_;
    bool wholeDevice_;
    std::vector<SectorSpan> areas_;
    std::optional<int64_t> usedBytes_;
};

}  // namespace gpscard
