// "Image laden" and "Image entladen": a whole-card image file in place of the card.
#include <QFile>

#include "app/Unit1.h"
#include "platform/core/platform_error.h"

namespace gpscard {

void TForm1::Button9Click() {
    const std::optional<QString> chosen = ExecuteOpenDialog(OpenDialog1);
    if (!chosen)
        return;
    Edit8.SetText(*chosen);
    if (Edit8.Text().isEmpty())
        return;

    auto file = std::make_unique<QFile>(*chosen);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileOpenError(*chosen);
    // Read straight into one buffer of the file's size: no second copy.
    const qint64 size = file->size();
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file->read(bytes.data() + done, size - done);
        if (n <= 0)
            throw FileOpenError(*chosen);
        done += n;
    }

    State.CardImage = std::move(bytes);
    State.ImageFile = std::move(file);
    State.ImageMode = true;
    Button8.SetVisible(false);
    Button9.SetVisible(false);
    Button10.SetVisible(true);
    Button2.SetVisible(true);
}

void TForm1::Button10Click() {
    State.ImageFile.reset();
    Edit8.SetText(QString());
    Button9.SetVisible(true);
    Button8.SetVisible(true);
    Button10.SetVisible(false);
    State.ImageMode = false;
}

}  // namespace gpscard
