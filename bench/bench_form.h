#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/Unit1.h"
#include "platform/core/drive_list.h"
#include "platform/core/raw_device.h"
#include "platform/core/tick_count.h"
#include "platform/widgets/services.h"

namespace gpscard::bench {

// Answers the dialogs from a queue; an empty queue answers "cancelled".
class QueuedDialogs : public FileDialogs {
public:
    std::deque<QString> answers;
    std::optional<QString> GetOpenFileName(QWidget*, const QString&, const QString&) override;
    std::optional<QString> GetSaveFileName(QWidget*, const QString&, const QString&) override;
    std::optional<QString> GetExistingDirectory(QWidget*, const QString&) override {
        return Next();
    }
    bool OpenFile(const QString&, QString&) override { return true; }

private:
    std::optional<QString> Next();
};

class CollectingErrorBox : public ErrorBox {
public:
    QStringList shown;
    void Show(QWidget*, const QString& text) override { shown << text; }
};

// One drive item, the given path (a block device or a regular file), selected.
class OneDriveLister : public DriveLister {
public:
    QString path;
    std::vector<DriveItem> List() override;
    int InitialIndex(const std::vector<DriveItem>& items) override;
};

// The real window, shown on the offscreen platform, with the real tick
// count and device reader; only the dialogs, the error box and the drive
// list are doubles. Events run through the form's own guard, as clicks do.
class BenchForm {
public:
    explicit BenchForm(const QString& drivePath = QString());
    ~BenchForm();

    TForm1& form() { return *form_; }
    // Runs `action` as one user event; throws BenchError when the error box
    // was shown.
    void Event(const std::function<void()>& action);
    void Click(TButton& button);
    // "Image laden" with the dialog answering `path`; the current directory
    // stays as it was.
    void LoadImage(const QString& path);

    QueuedDialogs dialogs;

private:
    CollectingErrorBox errors_;
    SystemTickSource ticks_;
    OneDriveLister drives_;
    RawDeviceReader device_;
    std::unique_ptr<TForm1> form_;
};

}  // namespace gpscard::bench
