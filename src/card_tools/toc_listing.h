#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace gpscard {

extern const QString kTocListingReadingText;
extern const QString kTocListingSavedText;

// "TOC_" + the tick count as an unsigned decimal number + ".txt".
QString TocListingFileName(uint32_t tickCount);

class LineStore;

// The first line of an entry's block in the listing.
void AppendTocListingBlockHeader(int64_t entry, LineStore& lines);

}  // namespace gpscard
