#pragma once

// How the process meets the signals that would otherwise end it in the middle of a write.
namespace ProcessSignals {

// A file-size limit (RLIMIT_FSIZE) kills a process that writes past it with SIGXFSZ, losing
// the edit being saved; ignored, the write fails instead and the save reports a full disk.
// Call once at start, before any thread is started.
void install();

} // namespace ProcessSignals
