// Whether what a host process wrote to standard output and error got there: one
// rule for the window's binary and the tools alike.
#pragma once

#include "shells/host/exit_statuses.h"

namespace host {

// Flushes standard output and error; false when anything written to either was
// lost.
bool standardStreamsWritten();

// Writes `text` to standard output for an answer such as --help or --version and
// returns the status to exit with: 0, or host::kOutputLost. Call it after
// prepareHostProcess(), so that a reader gone is a failed write, not SIGPIPE.
int answerOnStandardOutput(const char* text);

}  // namespace host
