// Where the sector source ends, as the loops over entries and sectors see it.
#include "app/Unit1.h"
#include "card/source_end.h"
#include "platform/core/raw_device.h"

namespace gpscard {

std::optional<int64_t> DriveByteCount(TForm1& form) {
    return form.Services().device->DeviceSize(form.DriveComboBox1.Text());
}

std::optional<int64_t> SourceByteCount(TForm1& form) {
    if (form.State.ImageMode) return int64_t{form.State.CardImage.size()};
    return DriveByteCount(form);
}

EntryLoopEnd::EntryLoopEnd(TForm1& form) : sourceBytes_(SourceByteCount(form)) {}

void EntryLoopEnd::Report(TForm1& form) const {
    if (stopped_) form.StatusBar1.SetSimpleText(EntriesPastEndText(*firstPastEnd_));
}

}  // namespace gpscard
