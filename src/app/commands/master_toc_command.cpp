// "Master-TOC lesen": reads sector 2 and reports it.
#include "app/Unit1.h"
#include "app/card_report.h"
#include "card/card_reader.h"

namespace gpscard {

void TForm1::Button2Click() {
    if (State.FastReadLatch) return;
    // Whether the read succeeded is not examined: an unreadable card decodes
    // as zeros, which the drive search relies on.
    State.CurrentMasterToc = ReadMasterToc(Source());
    AppendMasterTocReport(State.CurrentMasterToc, Memo1.Edit());
    if (CheckBox2.Checked()) {
        State.FastReadLatch = true;
        Button2.SetVisible(false);
    }
}

}  // namespace gpscard
