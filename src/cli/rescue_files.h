#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "card/rescue.h"
#include "card/rescue_identity.h"
#include "card/rescue_map.h"
#include "cli/command_table.h"
#include "platform/core/writeback.h"

namespace gpscard::cli {

// The image of a rescue, opened for update: never cut, each rescued sector
// written where it lies on the card.
class RescueImageFile : public RescueImage {
public:
    // Opens `path` for reading and writing, making it when missing; nothing
    // when that fails (errno tells why).
    static std::unique_ptr<RescueImageFile> Open(const QString& path);
    ~RescueImageFile() override;
    RescueImageFile(const RescueImageFile&) = delete;
    RescueImageFile& operator=(const RescueImageFile&) = delete;

    bool WriteAt(int64_t offset, const uint8_t* data, size_t size) override;
    // Reads `size` bytes at `offset` back; false when they are not all there.
    bool ReadAt(int64_t offset, uint8_t* out, size_t size);
    // The rescued bytes on the disk, before a map that calls them finished.
    bool Sync();
    // Makes the file `size` bytes long when it is shorter (the rest reads as
    // zeros); a longer file is left as it is.
    bool Grow(int64_t size);

private:
    explicit RescueImageFile(int fd) : fd_(fd) {}
    int fd_;
    Writeback writeback_;
};

// The map file, replaced whole each time it is saved.
bool SaveRescueMap(const QString& path, const RescueMap& map, const std::vector<QString>& heading);

// Follows a rescue: the progress line with the figures ddrescue shows, and
// the map saved every few seconds and at each phase, with the source's
// identity last in its heading (its Master-TOC taken from the image once
// rescued, when it could not be read at the start); stopped by Ctrl-C,
// SIGTERM or SIGHUP.
class RescueProgress : public RescueWatch {
public:
    RescueProgress(CommandContext& context, RescueImageFile& image, QString mapPath,
                   std::vector<QString> heading, RescueIdentity identity);

    bool Go() override;
    void Changed(const RescueMap& map, int64_t rescued, bool phaseStarts) override;
    // Saves the map now (the image's bytes first); false when it could not
    // be saved, said once.
    bool Save(const RescueMap& map);

private:
    QStringList Line(const RescueMap& map) const;

    CommandContext& context_;
    RescueImageFile& image_;
    QString mapPath_;
    std::vector<QString> heading_;
    RescueIdentity identity_;
    QElapsedTimer sinceSaved_;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceGoodRead_;
    QElapsedTimer rateWindow_;
    QElapsedTimer drawn_;
    int64_t rescuedThisRun_ = 0;
    int64_t windowBytes_ = 0;
    double currentRate_ = 0;
    bool saveFailed_ = false;
};

// "12.5 MB", "4096 B": bytes as ddrescue shows them (SI units).
QString SiBytes(int64_t bytes);
// "45 s", "12 min", "3 h 20 min": a time left, rounded to what is worth
// reading; "n/a" for none (a negative or unknown time).
QString DurationText(double seconds);

}  // namespace gpscard::cli
