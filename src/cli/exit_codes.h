#pragma once

namespace gpscard::cli {

// What the program's exit status tells a script.
enum ExitCode : int {
    kExitDone = 0,
    kExitFailed = 1,         // the job could not be done
    kExitUsage = 2,          // the command line was wrong
    kExitProblems = 3,       // done, with problems listed on stderr
    kExitNoPermission = 4,   // the device may not be read
    kExitInterrupted = 130,  // Ctrl-C
};

// How a command that can't go on ends: its message is said on stderr first
// (Messages::Fail and the like), then this is thrown; Run catches it, in one
// place, and exits with `status`. Files being written are dropped on the
// way out, which takes them back.
struct CommandExit {
    int status;
};

}  // namespace gpscard::cli
