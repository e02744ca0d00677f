// "TOC-Einträge lesen": lists a range of TOC entries and saves the listing.
#include "app/Unit1.h"
#include "card_tools/toc_listing.h"
#include "platform/core/number_text.h"
#include "platform/core/output_file.h"
#include "platform/core/tick_count.h"

namespace gpscard {

// RunEntryLoop calls these steps; each captures this and works on the form's own controls. The
// finish step saves whatever Memo1 holds at that moment, with CRLF line ends.
void TForm1::Button6Click() {
    EntryLoopSteps steps;
    steps.start = [this] { StatusBar1.SetSimpleText(kTocListingReadingText); };
    steps.beforeEntry = [this](int64_t n) { AppendTocListingBlockHeader(n, Memo1.Edit()); };
    // Two empty lines set this entry's block off from what follows.
    steps.entry = [this](int64_t) {
        Memo1.Add(QByteArray());
        Memo1.Add(QByteArray());
    };
    steps.finish = [this] {
        WriteTextBytes(TocListingFileName(Services().ticks->GetTickCount()), Memo1.TextCrLf());
        StatusBar1.SetSimpleText(kTocListingSavedText);
    };
    RunEntryLoop(steps);
}

}  // namespace gpscard
