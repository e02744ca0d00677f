#pragma once

#include <QString>
#include <stdexcept>

namespace gpscard {

// The one error type that ends a command. It travels up through nested
// handlers and is shown once, by the guard every user event passes through.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The text the error box shows: the message, with a full stop appended when
// its last character sorts above ".".
QString ErrorBoxText(const QString& message);

PlatformError IntegerError(const QString& fieldText);
PlatformError FileCreateError(const QString& fileName);
PlatformError FileOpenError(const QString& fileName);
PlatformError FileWriteError(const QString& fileName);
PlatformError RangeError(const QString& className);
PlatformError FloatingPointError();
// A fatal error of the JPEG library, by its message code.
PlatformError JpegError(int code);

}  // namespace gpscard
