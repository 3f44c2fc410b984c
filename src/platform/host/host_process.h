#pragma once

namespace pc {

// Readies the host process for the program: a write to a closed pipe becomes an
// I/O error the program reports instead of a signal, and a closed standard output
// keeps descriptor 1 taken (read-only, so writes to it still fail) lest a file the
// program opens land on it.
void prepareHostProcess();

}  // namespace pc
