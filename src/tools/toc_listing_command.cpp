// "TOC-Einträge lesen": lists a range of TOC entries and saves the listing.
#include "app/Unit1.h"
#include "card/source_end.h"
#include "platform/core/number_text.h"
#include "platform/core/output_file.h"
#include "platform/core/tick_count.h"
#include "tools/toc_listing.h"

namespace gpscard {

void TForm1::Button6Click() {
    // A fresh Master-TOC read; it sets the latch again, so the reads inside
    // the entry commands below return at once.
    State.FastReadLatch = false;
    StatusBar1.SetSimpleText(kTocListingReadingText);
    Button2.Click();

    const ElementRangeResult range = ElementRange();
    Memo1.Clear();
    EntryLoopEnd end(*this);
    // 64-bit so that the step past a last entry of 2^31 - 1 cannot wrap.
    for (int64_t n = range.first; n <= range.last && end.Reaches(n); ++n) {
        AppendTocListingBlockHeader(n, Memo1.Edit());
        Button3.Click();
        Edit4.SetText(IntText(n + 1));
        Memo1.Add(QByteArray());
        Memo1.Add(QByteArray());
    }

    WriteTextBytes(TocListingFileName(Services().ticks->GetTickCount()), Memo1.TextCrLf());
    StatusBar1.SetSimpleText(kTocListingSavedText);
    end.Report(*this);
}

}  // namespace gpscard
