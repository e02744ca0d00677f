// "TOC-Eintrag lesen": reads the entry whose number stands in Edit4.
#include "app/Unit1.h"
#include "app/card_report.h"
#include "card/card_reader.h"
#include "card/toc_sector_cache.h"
#include "platform/core/number_text.h"

namespace gpscard {

void TForm1::Button3Click() {
    Button2.Click();
    const int32_t n = Edit4.ToInt();
    TocEntry entry =
        loopSectors_ ? loopSectors_->ReadEntry(Source(), n) : ReadTocEntry(Source(), n);

    const TocEntryTexts texts = FormatTocEntryNumbers(entry);
    AppendTocEntryReport(entry, texts, Memo1.Edit());
    // The report shows the stored hour; the entry keeps the converted one.
    State.CurrentEntryStoredHour = entry.Hour;
    entry.Hour = ConvertHour(entry.Hour, CheckBox4.Checked(), CheckBox5.Checked());
    State.CurrentEntry = entry;
    State.CurrentEntryTexts = texts;

    // The card counts its sectors from 0, the sector source from 1. The last
    // sector holds EndSegmentBytes - 1 bytes of the file (the stored value
    // counts one more), so the index of its last byte is EndSegmentBytes - 2.
    Edit1.SetNumber(int64_t{entry.StartSector} + 1);
    Edit2.SetNumber(int64_t{entry.EndSector} + 1);
    Edit5.SetNumber(int64_t{entry.EndSegmentBytes} - 2);
}

ElementRangeResult TForm1::ElementRange() {
    const int32_t count = State.CurrentMasterToc.EntryCount;
    if (CheckBox1.Checked()) {
        Edit4.SetText(QStringLiteral("1"));
        return LimitEntryRange(count, true, 0, 0);
    }
    const int32_t from = StrToInt(Edit6.Text());
    Edit4.SetText(from > count ? IntText(count) : Edit6.Text());
    const int32_t to = StrToInt(Edit7.Text());
    return LimitEntryRange(count, false, from, to);
}

}  // namespace gpscard
