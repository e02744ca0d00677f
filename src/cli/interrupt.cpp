#include "cli/interrupt.h"

#include <csignal>

namespace gpscard::cli {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void NoteSignal(int signal) { caught = signal; }

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return caught != 0; }

int InterruptExitCode() { return 128 + (caught != 0 ? static_cast<int>(caught) : SIGINT); }

}  // namespace gpscard::cli
