#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/core/hash_set.h"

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
//
// A name is kept as a 64-bit hash of it, 16 bytes a name with the table's
// room, so a card of a million pictures is named in 16 MiB: two different
// names share a hash with a chance of about n^2 / 2^65 (3e-8 for a million
// pictures, 1e-13 for ten thousand), and then the second gets a number it
// did not need, the same in every run.
class RunPictureNames {
public:
    explicit RunPictureNames(bool foldCase = false) : foldCase_(foldCase) {}
    QString Claim(const QString& name);

private:
    // Inserts the name's hash; false when it was there.
    bool Insert(const QString& name);

    bool foldCase_;
    HashSet64 written_;
};

}  // namespace gpscard
