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

}  // namespace gpscard::cli
