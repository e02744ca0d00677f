#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>

namespace gpscard {

// While picture output is on, every picture goes to this one display file.
inline const QString kDisplayPictureName = QStringLiteral("Scroll.jpg");

// The card's file name made safe to stand in a path: every "/", "\" and
// control character (below 32, and 127) becomes "_", so a name from the card
// can neither leave the current directory nor hide characters.
QByteArray SafeFileNamePart(const QByteArray& cardFileName);

// FileName_Hour_Minute_Second_<name text><tick count>.jpg, the card's name
// made safe first. The three time values and the tick count in plain decimal.
QString PictureFileName(const QByteArray& cardFileName, int hour, int minute, int second,
                        const QString& nameText, uint32_t tickCount);

// The picture names one run has written: a name the run wrote before gets
// "_2", "_3" ... before its extension, so that no picture of the run
// replaces another. Files of earlier runs are not looked at. With
// `foldCase`, for a folder where names in other case are one (FAT), names
// that differ only in case count as the same.
class RunPictureNames {
public:
    explicit RunPictureNames(bool foldCase = false) : foldCase_(foldCase) {}
    QString Claim(const QString& name);

private:
    QString Key(const QString& name) const { return foldCase_ ? name.toCaseFolded() : name; }

    bool foldCase_;
    QSet<QString> written_;
};

}  // namespace gpscard
