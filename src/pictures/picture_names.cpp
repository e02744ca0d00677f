#include "pictures/picture_names.h"

#include <QHashFunctions>
#include <algorithm>

#include "platform/core/ansi.h"
#include "platform/core/number_text.h"

namespace gpscard {

namespace {

// The five CP1252 bytes that name no character decode to C1 control
// characters, which have no place in a file name either.
bool IsUnassignedCp1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool UnsafeInFileName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 32 || byte == 127 || IsUnassignedCp1252(byte);
}

}  // namespace

QByteArray SafeFileNamePart(const QByteArray& cardFileName) {
    // Most names are safe as they are: they stay shared then.
    if (std::none_of(cardFileName.cbegin(), cardFileName.cend(), UnsafeInFileName))
        return cardFileName;
    QByteArray safe = cardFileName;
    for (char& c : safe)
        if (UnsafeInFileName(c)) c = '_';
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
    return FromAnsi(stem) + nameText + UIntText(tickCount) + QStringLiteral(".jpg");
}

QString RunPictureNames::Claim(const QString& name) {
    if (Insert(name)) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        QString claimed = stem + u'_' + QString::number(n) + extension;
        if (Insert(claimed)) return claimed;
    }
}

bool RunPictureNames::Insert(const QString& name) {
    // A fixed seed: the same names get the same numbers in every run.
    constexpr size_t kSeed = 0x9e3779b97f4a7c15u;
    const QString key = foldCase_ ? name.toCaseFolded() : name;
    return written_.Insert(qHash(QStringView(key), kSeed));
}

}  // namespace gpscard
