// "Image laden" and "Image entladen": a whole-card image file in place of the card.
#include "app/Unit1.h"
#include "app/card_report.h"
#include "card/card_extent.h"
#include "platform/core/platform_error.h"

namespace gpscard {

void TForm1::Button9Click() {
    const std::optional<QString> chosen = ExecuteOpenDialog(OpenDialog1);
    if (!chosen) return;
    Edit8.SetText(*chosen);
    if (Edit8.Text().isEmpty()) return;

    // The image is opened into a local first: a failed open throws before State changes, so the
    // medium in use until then stays. The text about a short image is made before the move below,
    // which empties this pointer.
    std::unique_ptr<ImageSectorSource> image = ImageSectorSource::Open(*chosen);
    if (!image) throw FileOpenError(*chosen);
    const std::optional<ShortImage> shortImage = ShortImageOf(*image);
    const std::optional<QString> shortText =
        shortImage ? std::optional<QString>(ShortImageText(*shortImage)) : std::nullopt;

    State.Image = std::move(image);
    State.ImageMode = true;
    // Another medium: the next command reads its Master-TOC.
    State.FastReadLatch = false;
    Button8.SetVisible(false);
    Button9.SetVisible(false);
    Button10.SetVisible(true);
    // With the latch set, Button2Click may have hidden this button; clearing the latch means
    // showing it again.
    Button2.SetVisible(true);
    if (shortText) StatusBar1.SetSimpleText(*shortText);
}

void TForm1::Button10Click() {
    State.Image.reset();
    Edit8.SetText(QString());
    Button9.SetVisible(true);
    Button8.SetVisible(true);
    Button10.SetVisible(false);
    State.ImageMode = false;
    State.FastReadLatch = false;
    Button2.SetVisible(true);
}

// A latch left set would make Button2Click return at once, with the former drive's Master-TOC
// still current.
void TForm1::DriveComboBox1Change() {
    State.FastReadLatch = false;
    Button2.SetVisible(true);
}

}  // namespace gpscard
