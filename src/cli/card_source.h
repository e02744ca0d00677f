#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "card/card_layout.h"
#include "card/card_reader.h"
#include "card/card_structure.h"
#include "cli/command_table.h"
#include "platform/dbus/udisks_device_reader.h"

namespace gpscard::cli {

// The card a command reads: an image file or a drive, opened read-only, with
// its Master-TOC read and found to be a logger's card.
struct OpenedCard {
    std::unique_ptr<DeviceReader> device;  // outlives the reader
    std::unique_ptr<CardReader> reader;
    QString name;  // as the user gave it, or the drive --auto found
    MasterToc toc;
    std::optional<ShortSource> shortSource;  // the source holds less than the card takes
    bool tocRead = true;  // false: sector 2 could not be read, and `toc` is zeros
    std::array<uint8_t, kSectorSize> tocSector{};  // sector 2 as read

    ~OpenedCard();
};

// Opens SOURCE (or, with --auto, the first drive that holds a card) and
// reads its Master-TOC, which must be plausible for the source (see
// JudgeCardStructure). A source shorter than its card is told on stderr
// once, and the command's status becomes 3. When that fails, says why on stderr and ends the
// command: status 1 for a source that can't be read or holds no card, 4 for
// a device the user may not read.
// With `tocMayFail` (a rescue), a source whose sector 2 can't be read is
// opened all the same, with tocRead false; one whose Master-TOC reads but
// shows no card is still refused.
// With `anyContent` (recover), a source whose sector 2 can't be read or
// shows no card is opened all the same; its tables are then found from
// what it holds.
std::unique_ptr<OpenedCard> OpenCard(CommandContext& context, bool tocMayFail = false,
                                     bool anyContent = false);

// The card in the drive `devicePath`, opened as OpenCard opens SOURCE (with
// udisks2 asked where the user may not read it); nothing when it holds no
// card or can't be read, and then `why` says why.
std::unique_ptr<OpenedCard> OpenDriveCard(CommandContext& context, const QString& devicePath,
                                          QString& why);

// Whether the Master-TOC of a drive shows a card; nothing when the user may
// not read the drive. Asks no password.
std::optional<bool> HoldsCard(const QString& devicePath);

}  // namespace gpscard::cli
