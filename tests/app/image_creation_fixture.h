#pragma once

#include <QString>
#include <QStringList>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "support/form_fixture.h"

// The form set up for "Image erstellen", with doubles that watch it work.
namespace gpscard::testing {

inline const QString kSucceeded = QStringLiteral("Imageerstellung wurde erfolgreich beendet.");
inline const QString kStarting = QStringLiteral("Imageerstellung wird gestartet.");

inline QString SectorText(int n, int last, int rate) {
    return QStringLiteral("Sektor: %1 von %2.   Transferrate (Karte): %3 kByte/s")
        .arg(n)
        .arg(last)
        .arg(rate);
}

// A run read in one go: its first sector, its sectors, the status line
// while it was read.
struct RunRead {
    int64_t first;
    int64_t sectors;
    QString status;
    bool operator==(const RunRead&) const = default;
};

// The real reader, noting the status line at every read and failing the
// sectors it is told to (after scribbling over part of the buffer, as a
// short read may), also within a run.
class WatchingReader : public RawDeviceReader {
public:
    using RawDeviceReader::RawDeviceReader;
    TForm1* form = nullptr;
    std::set<int32_t> failing;
    std::vector<std::pair<int32_t, QString>> reads;
    std::vector<RunRead> runs;

    bool ReadSector(const QString& device, int32_t n, uint8_t* buffer) override {
        if (form) reads.emplace_back(n, form->StatusBar1.SimpleText());
        if (failing.count(n)) {
            std::memset(buffer, 0xAB, 100);
            return false;
        }
        return RawDeviceReader::ReadSector(device, n, buffer);
    }
    bool ReadRun(const QString& device, int64_t first, size_t bytes, uint8_t* out) override {
        const auto sectors = static_cast<int64_t>((bytes + kSectorSize - 1) / kSectorSize);
        if (form) runs.push_back({first, sectors, form->StatusBar1.SimpleText()});
        if (failing.lower_bound(static_cast<int32_t>(first)) !=
            failing.lower_bound(static_cast<int32_t>(first + sectors))) {
            std::memset(out, 0xAB, 100);
            return false;
        }
        return RawDeviceReader::ReadRun(device, first, bytes, out);
    }
};

// Notes the status line while the save dialog is open.
class WatchingDialogs : public FakeDialogs {
public:
    TForm1* form = nullptr;
    QStringList statusWhileAsking;

    std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                           const QString& filter) override {
        statusWhileAsking << form->StatusBar1.SimpleText();
        return FakeDialogs::GetSaveFileName(parent, title, filter);
    }
};

class ImageCreationTest : public FormTest {
protected:
    // The form reads through `with`, by default the reader that reads ahead.
    TForm1& WatchedForm(WatchingReader* with = nullptr) {
        WatchingReader& used = with ? *with : reader;
        form = std::make_unique<TForm1>(
            FormServices{&watchingDialogs, &errors, &ticks, &drives, &used});
        used.form = form.get();
        watchingDialogs.form = form.get();
        return *form;
    }
    void Answer(const QString& name) { dialogs.answers.push_back(dir.filePath(name)); }

    WatchingReader reader;
    WatchingDialogs watchingDialogs;
};

}  // namespace gpscard::testing
