#include "app/Unit1.h"

namespace gpscard {

// Placeholders until the tools land.
void TForm1::Button6Click() {}
void TForm1::Button8Click() {}
void TForm1::Button11Click() {}

}  // namespace gpscard
