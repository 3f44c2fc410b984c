// The temporary files the process has open, as a signal handler can reach them:
// fixed slots of fixed size, nothing allocated, no locks.
#pragma once

namespace output {

// Takes a slot for `path` (call with the stop signals held); -1 when none is free
// or the name is too long, and then the file cannot be made.
int holdTemporaryName(const char* path);
// Frees the slot (with the stop signals held).
void dropTemporaryName(int slot);
// Removes every file still named in a slot. Async-signal-safe.
void removeTemporaryFiles();

}  // namespace output
