#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace gpscard {

class DeviceReader;
class DriveLister;
class TickSource;

// The file dialogs, as the form uses them, and the hand-off of a file to
// the desktop. A filter is written "Description|*.ext"; the answer is the
// chosen path, or nothing when the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> GetOpenFileName(QWidget* parent, const QString& title,
                                                   const QString& filter) = 0;
    virtual std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                                   const QString& filter) = 0;
    // The platform's folder dialog; the chosen folder, or nothing.
    virtual std::optional<QString> GetExistingDirectory(QWidget* parent, const QString& title) = 0;
    // Opens a local file in the program the desktop gives its kind (a page
    // in the user's browser); false when none could be started, `why` then
    // telling the reason where the desktop gives one (in German).
    virtual bool OpenFile(const QString& path, QString& why) = 0;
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
    std::optional<QString> GetExistingDirectory(QWidget* parent, const QString& title) override;
    bool OpenFile(const QString& path, QString& why) override;
};

class MessageErrorBox : public ErrorBox {
public:
    void Show(QWidget* parent, const QString& text) override;
};

}  // namespace gpscard
