/*
 * Keeps the paths of unfinished temporary files in a fixed static table, so that a signal handler
 * can unlink them without allocating or taking a lock. Adding a path moves a slot from free
 * through busy to ready, and dropping it makes the slot free again. The handler unlinks what the
 * ready slots name, then raises the signal again under its default action.
 */
#include "platform/core/pending_files.h"

#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <iterator>

namespace gpscard {
namespace {

enum SlotState : int { kFree, kBusy, kReady };

struct Slot {
    std::atomic<int> state{kFree};
    char path[4096];
};

Slot g_slots[16];

static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void RemovePendingFilesAndReraise(int signal) {
    RemovePendingFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int AddPendingFile(const char* path) noexcept {
    const size_t length = std::strlen(path);
    if (length >= sizeof g_slots[0].path) return -1;
    for (int place = 0; place < static_cast<int>(std::size(g_slots)); ++place) {
        Slot& slot = g_slots[place];
        int expected = kFree;
        // The exchange lets one thread alone claim a free slot. While the slot is busy its path
        // may be half copied, so RemovePendingFiles passes it over until the store of kReady
        // below.
        if (!slot.state.compare_exchange_strong(expected, kBusy)) continue;
        std::memcpy(slot.path, path, length + 1);
        slot.state.store(kReady);
        return place;
    }
    return -1;
}

void DropPendingFile(int place) noexcept {
    if (place >= 0 && place < static_cast<int>(std::size(g_slots)))
        g_slots[place].state.store(kFree);
}

void RemovePendingFiles() noexcept {
    for (Slot& slot : g_slots)
        if (slot.state.load() == kReady) ::unlink(slot.path);
}

void RemovePendingFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemovePendingFilesAndReraise;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace gpscard
