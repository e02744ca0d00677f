// The picture browser: "Bildausgabe aktivieren" and the slider under it.
#include "app/Unit1.h"
#include "pictures/picture_texts.h"
#include "platform/core/number_text.h"

namespace gpscard {
namespace {

// The buttons of the commands that work on entries; hidden while browsing.
void ShowEntryCommands(TForm1& form, bool visible) {
    for (TButton* button :
         {&form.Button2, &form.Button3, &form.Button4, &form.Button6, &form.Button7})
        button->SetVisible(visible);
}

}  // namespace

void TForm1::CheckBox3Click() {
    if (CheckBox3.Checked()) {
        StatusBar1.SetSimpleText(QStringLiteral("Bildausgabe aktiviert."));
        Button2.Click();
        // Each may move the position and so show an entry, nested. The
        // minimum is 2, not 1, as the element range starts at "2": entry 1,
        // the first one the logger writes, is not taken for a picture.
        TrackBar1.SetMax(State.CurrentMasterToc.EntryCount);
        TrackBar1.SetMin(2);
        ShowEntryCommands(*this, false);
    } else {
        StatusBar1.SetSimpleText(QStringLiteral("Bildausgabe deaktiviert."));
        ShowEntryCommands(*this, true);
    }
}

void TForm1::TrackBar1Change() {
    if (!CheckBox3.Checked()) return;
    const QString position = IntText(TrackBar1.Position());
    Edit6.SetText(position);
    Edit7.SetText(position);
    Button4.Click();

    const TocEntry& entry = State.CurrentEntry;
    Label11.SetCaption(PictureTimeText(entry.Hour, entry.Minute, entry.Second));
    Label12.SetCaption(PicturePositionText(entry.North, entry.East, entry.Altitude));
}

}  // namespace gpscard
