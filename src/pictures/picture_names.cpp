#include "pictures/picture_names.h"

#include "platform/core/ansi.h"
#include "platform/core/number_text.h"

namespace gpscard {

QByteArray SafeFileNamePart(const QByteArray& cardFileName) {
    QByteArray safe = cardFileName;
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 32 || byte == 127) c = '_';
    }
    return safe;
}

QString PictureFileName(const QByteArray& cardFileName, int hour, int minute, int second,
                        const QString& nameText, uint32_t tickCount) {
    QByteArray stem = SafeFileNamePart(cardFileName);
    stem += '_';
    stem += IntToStr(hour);
    stem += '_';
    stem += IntToStr(minute);
    stem += '_';
    stem += IntToStr(second);
    stem += '_';
    return FromAnsi(stem) + nameText + QString::fromLatin1(UIntToStr(tickCount)) +
           QStringLiteral(".jpg");
}

}  // namespace gpscard
