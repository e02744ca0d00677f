#include "app/Unit1.h"

namespace gpscard {

// Placeholders until the picture commands land.
void TForm1::Button4Click() {}
void TForm1::CheckBox3Click() {}
void TForm1::CheckBox6Click() {}
void TForm1::TrackBar1Change() {}
void TForm1::OrientPictureFile() {}

}  // namespace gpscard
