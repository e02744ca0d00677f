/*
 * Gives a CopyPolicy its run length, the read-ahead bytes counted in sectors, and its alignment.
 */
#include "card_tools/image_copy.h"

#include "platform/core/raw_device.h"

namespace gpscard {

CopyPolicy ImageCopyPolicy() {
    CopyPolicy policy;
    policy.runSectors = kReadAheadBytes / kSectorSize;
    policy.runsAlignedToCard = true;
    return policy;
}

}  // namespace gpscard
