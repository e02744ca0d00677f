#pragma once

namespace gpscard {

// The temporary files of the outputs being written, kept where a signal
// handler can remove them. Paths longer than a fixed buffer, or more files
// at once than there are places, are not kept: they stay behind as
// temporary files, never under a final name.
// AddPendingFile gives the place it kept the path in, or -1.
int AddPendingFile(const char* path) noexcept;
void DropPendingFile(int place) noexcept;

// Unlinks every pending temporary file. Async-signal-safe: it only reads
// ready buffers and calls unlink(2).
void RemovePendingFiles() noexcept;

// A signal handler: removes the pending files, then ends the program with
// the signal's default action, so the parent still sees it was killed by it.
void RemovePendingFilesAndReraise(int signal);

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the pending
// files and then end the program with the signal's default action, so the
// parent still sees it was killed by that signal.
void RemovePendingFilesOnSignals();

}  // namespace gpscard
