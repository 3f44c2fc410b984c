// Whether what a host process wrote to standard output and error got there: one
// rule for the window's binary and the tools alike.
#pragma once

namespace pc {

// The status of a process whose standard output or error was lost (closed,
// full, the reader gone).
inline constexpr int kOutputLost = 74;

// Flushes standard output and error; false when anything written to either was
// lost.
bool standardStreamsWritten();

// Writes `text` to standard output for an answer such as --help or --version and
// returns the status to exit with: 0, or kOutputLost. Call it after
// prepareHostProcess(), so that a reader gone is a failed write, not SIGPIPE.
int answerOnStandardOutput(const char* text);

}  // namespace pc
