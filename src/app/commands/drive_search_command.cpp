// "Automatisch": finds the drive that holds a logger's card.
#include "app/Unit1.h"
#include "card_tools/drive_search.h"

namespace gpscard {

void TForm1::Button11Click() {
    SilenceAccessProblems();  // the search reports nothing, not even unreadable drives
    // The list stays the one built at start; it is only redrawn.
    DriveComboBox1.Redraw();
    State.FastReadLatch = false;
    const int count = static_cast<int>(DriveComboBox1.Items().size());
    for (int i = 0; i < count; ++i) {
        DriveComboBox1.SetItemIndex(i);
        Button2.Click();
        // Every item's Master-TOC is read afresh, and the button stays usable.
        State.FastReadLatch = false;
        Button2.SetVisible(true);
        if (HoldsLoggerCard(State.CurrentMasterToc)) return;
        Memo1.Clear();
    }
}

}  // namespace gpscard
