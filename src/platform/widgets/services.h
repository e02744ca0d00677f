#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace gpscard {

class DeviceReader;
class DriveLister;
class TickSource;

// The file dialogs, as the form uses them. A filter is written
// "Description|*.ext"; the answer is the chosen path, or nothing when the
// user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> GetOpenFileName(QWidget* parent, const QString& title,
                                                   const QString& filter) = 0;
    virtual std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                                   const QString& filter) = 0;
};

// The application's default error box: error icon, OK, the default title.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void Show(QWidget* parent, const QString& text) = 0;
};

// The outside world of the form. Not owned by it.
struct FormServices {
    FileDialogs* dialogs = nullptr;
    ErrorBox* errorBox = nullptr;
    TickSource* ticks = nullptr;
    DriveLister* drives = nullptr;
    DeviceReader* device = nullptr;
};

// "Imagedateien|*.img" -> "Imagedateien (*.img)"
QString QtFileFilter(const QString& filter);

class QtFileDialogs : public FileDialogs {
public:
    std::optional<QString> GetOpenFileName(QWidget* parent, const QString& title,
                                           const QString& filter) override;
    std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                           const QString& filter) override;
};

class MessageErrorBox : public ErrorBox {
public:
    void Show(QWidget* parent, const QString& text) override;
};

}  // namespace gpscard
