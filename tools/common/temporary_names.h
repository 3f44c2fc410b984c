// The temporary files the process has open, as a signal handler can reach them:
// fixed slots of fixed size, nothing allocated, no locks.
#pragma once

namespace tool {

// Takes a slot for `path` (call with the stop signals held); -1 when none is free
// or the name is too long, and then the file cannot be made.
int holdTemporaryName(const char* path);
// Frees the slot (with the stop signals held).
void dropTemporaryName(int slot);
// Takes the one slot for a folder of temporary files that a library names
// itself (call with the stop signals held): `descriptor` is the folder, open, and
// now the slot's. False when the slot is taken or the name too long.
bool holdTemporaryFolder(const char* path, int descriptor);
// Removes every file still named in a slot, and the folder with everything in
// it. Async-signal-safe.
void removeTemporaryFiles();

}  // namespace tool
