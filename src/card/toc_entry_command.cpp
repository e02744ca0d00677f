// "TOC-Eintrag lesen": reads the entry whose number stands in Edit4.
#include <array>

#include "app/Unit1.h"
#include "card/card_layout.h"
#include "platform/core/number_text.h"

namespace gpscard {

void TForm1::Button3Click() {
    Button2.Click();
    const int32_t n = StrToInt(Edit4.Text());
    const EntryLocation where = LocateEntry(n);

    // A number below 0 names no slot; it decodes as an unreadable sector.
    std::array<uint8_t, kSectorSize> sector{};
    if (where.valid)
        ReadSourceSector(where.sector, sector.data());
    TocEntry entry = DecodeTocEntry(sector.data(), where.valid ? where.slot : 1);

    const TocEntryTexts texts = FormatTocEntryNumbers(entry);
    AppendTocEntryReport(entry, texts, Memo1.Edit());
    // The report shows the stored hour; the entry keeps the converted one.
    entry.Hour = ConvertHour(entry.Hour, CheckBox4.Checked(), CheckBox5.Checked());
    State.CurrentEntry = entry;
    State.CurrentEntryTexts = texts;

    // The card counts its sectors from 0, the sector source from 1. The last
    // sector holds EndSegmentBytes - 1 bytes of the file (the stored value
    // counts one more), so the index of its last byte is EndSegmentBytes - 2.
    Edit1.SetText(IntText(int64_t{entry.StartSector} + 1));
    Edit2.SetText(IntText(int64_t{entry.EndSector} + 1));
    Edit5.SetText(IntText(int64_t{entry.EndSegmentBytes} - 2));
}

ElementRangeResult TForm1::ElementRange() {
    const int32_t count = State.CurrentMasterToc.EntryCount;
    if (CheckBox1.Checked()) {
        Edit4.SetText(QStringLiteral("1"));
        return {1, count};
    }
    ElementRangeResult range;
    const int32_t from = StrToInt(Edit6.Text());
    if (from > count) {
        range.first = count;
        Edit4.SetText(IntText(count));
    } else {
        range.first = from;
        Edit4.SetText(Edit6.Text());
    }
    const int32_t to = StrToInt(Edit7.Text());
    range.last = to > count ? count : to;
    return range;
}

}  // namespace gpscard
