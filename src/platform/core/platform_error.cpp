/*
 * Builds the program's exceptions with their German texts. Each message is held twice, as a UTF-8
 * std::string for what() and as the QString that message() returns, so display needs no conversion
 * back. The factories only return the error; throwing it is left to the caller.
 */
#include "platform/core/platform_error.h"

namespace gpscard {

PlatformError::PlatformError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString ErrorBoxText(const QString& message) {
    // The test compares character codes: "JPEG-Fehler #5" ends in a digit, which lies above "."
    // and gains a stop, while a text ending in "." or ")" stays unchanged.
    if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
    return message;
}

PlatformError IntegerError(const QString& fieldText) {
    return PlatformError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(fieldText));
}

PlatformError FileCreateError(const QString& fileName) {
    return PlatformError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(fileName));
}

PlatformError FileOpenError(const QString& fileName) {
    return PlatformError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(fileName));
}

PlatformError FileWriteError(const QString& fileName) {
    return PlatformError(QStringLiteral("Datei %1 kann nicht geschrieben werden").arg(fileName));
}

PlatformError RangeError(const QString& className) {
    return PlatformError(
        QStringLiteral("Eigenschaft %1 außerhalb des gültigen Bereichs").arg(className));
}

PlatformError FloatingPointError() {
    return PlatformError(QStringLiteral("Ungültige Gleitkommaoperation"));
}

PlatformError JpegError(int code) {
    return PlatformError(QStringLiteral("JPEG-Fehler #%1").arg(code));
}

}  // namespace gpscard
