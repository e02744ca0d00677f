#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "platform/core/drive_list.h"
#include "platform/core/raw_device.h"
#include "platform/core/tick_count.h"
#include "platform/widgets/services.h"

namespace gpscard::testing {

// Answers the dialogs from a queue; an empty queue answers "cancelled".
class FakeDialogs : public FileDialogs {
public:
    std::deque<std::optional<QString>> answers;
    QStringList titles;  // every dialog shown, in order
    QStringList filters;

    std::optional<QString> GetOpenFileName(QWidget*, const QString& title,
                                           const QString& filter) override;
    std::optional<QString> GetSaveFileName(QWidget*, const QString& title,
                                           const QString& filter) override;
    // Answered from `answers` too, its filter recorded as empty.
    std::optional<QString> GetExistingDirectory(QWidget*, const QString& title) override;
    // Records the path; opens nothing, and fails with `openFails` when set.
    bool OpenFile(const QString& path, QString& why) override {
        opened << path;
        if (!openFails) return true;
        why = *openFails;
        return false;
    }
    QStringList opened;
    std::optional<QString> openFails;

private:
    std::optional<QString> Next(const QString& title, const QString& filter);
};

class RecordingErrorBox : public ErrorBox {
public:
    QStringList shown;
    void Show(QWidget*, const QString& text) override { shown << text; }
};

// Each reading returns the previous one plus `step`, starting at `next`;
// scripted values, when given, come first.
class FakeTicks : public TickSource {
public:
    uint32_t next = 1000;
    uint32_t step = 0;
    std::deque<uint32_t> scripted;
    uint32_t GetTickCount() override;
};

class FakeDriveLister : public DriveLister {
public:
    std::vector<DriveItem> items;
    int initial = -1;
    std::vector<DriveItem> List() override { return items; }
    int InitialIndex(const std::vector<DriveItem>&) override { return initial; }
};

// The real reader (any regular file serves as a device), counting opens.
class CountingDeviceReader : public RawDeviceReader {
public:
    int opens = 0;
    QStringList opened;

protected:
    int OpenDevice(const QString& device) override;
};

}  // namespace gpscard::testing
