#include "cli/interrupt.h"

#include <csignal>
#include <initializer_list>

#include "platform/core/pending_files.h"

namespace gpscard::cli {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void NoteSignal(int signal) {
    if (caught == 0) {
        caught = signal;
        return;
    }
    // The second one: the program is stuck, end it without its files.
    gpscard::RemovePendingFilesAndReraise(signal);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) ends the job as Ctrl-C does.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool Interrupted() { return caught != 0; }

int InterruptExitCode() { return 128 + (caught != 0 ? static_cast<int>(caught) : SIGINT); }

}  // namespace gpscard::cli
