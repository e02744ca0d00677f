/*
 * Judges a decoded Master-TOC by three of its values, all of which must be above zero.
 */
#include "card_tools/drive_search.h"

namespace gpscard {

bool HoldsLoggerCard(const MasterToc& toc) {
    return toc.VolumeSize > 0 && toc.UsedBytes > 0 && toc.EntryCount > 0;
}

}  // namespace gpscard
