// "Vertikal spiegeln" / "Horizontal spiegeln": turning the display picture.
#include "app/Unit1.h"
#include "pictures/picture_names.h"
#include "pictures/picture_orientation.h"

namespace gpscard {

void TForm1::OrientPictureFile() {
    gpscard::OrientPictureFile(kDisplayPictureName, CheckBox7.Checked());
}

// "Horizontal spiegeln" is offered only while "Vertikal spiegeln" is checked.
void TForm1::CheckBox6Click() {
    if (CheckBox6.Checked()) {
        CheckBox7.SetVisible(true);
    } else {
        CheckBox7.SetVisible(false);
        CheckBox7.SetChecked(false);
    }
}

}  // namespace gpscard
