#pragma once

namespace gpscard::cli {

// Ctrl-C (SIGINT) and SIGTERM only raise a flag; long loops look at it
// between sectors and pictures, so that the file being written can be
// removed and the complete ones kept. A second signal ends the program at
// once, for a read that hangs.
void InstallInterruptHandler();
bool Interrupted();
// 128 + the signal's number: 130 for Ctrl-C.
int InterruptExitCode();

}  // namespace gpscard::cli
