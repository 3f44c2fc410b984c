// What every host process of the project does first: the window's and the
// tools' alike.
#pragma once

namespace host {

// Readies the process: a write to a closed pipe becomes an I/O error that the
// program or tool reports instead of a signal that kills it, and a closed
// standard descriptor (0, 1 or 2) gets /dev/null opened for reading in its place,
// so that no file opened later lands there and every write to it fails.
void prepareHostProcess();

}  // namespace host
