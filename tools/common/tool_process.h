// What every tool's process does first and last: its name in messages, standard
// descriptors that are always there, the end of a run cut short by a signal, and
// a check that nothing written to standard output or error was lost.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

#include "shells/host/exit_statuses.h"
#include "shells/host/standard_streams.h"

namespace tool {

// For the tool's main, before anything else. A closed standard descriptor (0, 1
// or 2) gets /dev/null opened for reading in its place, so that no file the tool
// opens lands there and every write to it fails and counts. SIGPIPE is ignored (a
// reader gone is a failed write). SIGINT, SIGTERM and SIGHUP remove the temporary
// files still open, say "NAME: interrupted" on standard error and end the process
// as killed by that signal (status 130, 143 and 129 in a shell); so does SIGXFSZ,
// a write past the file size limit (ulimit -f), which says so instead (153). A
// stop signal the tool was started ignoring stays ignored (nohup; a write past
// the limit then fails as a write error).
void prepareProcess(const char* name);

// The name given to prepareProcess, which every message of the tool begins with
// (before it, as for a fuzz target that runs a tool's work, the name the process
// was started by).
const char* name();

// "NAME: " and `format` filled in as printf does, on standard error in one write,
// so that a line stays whole beside other threads' lines.
[[gnu::format(printf, 1, 2)]] void printMessage(const char* format, ...);

// The permissions an ordinary new file gets: 0666 less the umask.
mode_t newFileMode();

// Flushes standard output and error; false when anything written to either was
// lost (closed, full, the reader gone).
using host::standardStreamsWritten;

// SIGINT, SIGTERM, SIGHUP and SIGXFSZ, the signals that stop a tool.
sigset_t stopSignals();

// Keeps the stop signals away from the calling thread for good, so that they
// always reach the main thread (for worker threads).
void blockStopSignals();

// A tool's usage: the words after its name for each way to run it, and lines
// that come after them.
struct Synopsis {
  const char* usage;                 // "[OPTION]... BASE": "Usage: NAME [OPTION]... BASE"
  const char* otherUsage = nullptr;  // a second way: "  or:  NAME ..."
  const char* more = "";             // lines, each ending in a newline
};

// --help: the usage lines ("Usage: NAME ...", "  or:  NAME ...") then `details` on
// standard output; --version: the line "NAME VERSION". Each returns the status to
// exit with: 0, or host::kOutputLost.
int answerHelp(const Synopsis& synopsis, const std::string& details = "");
int answerVersion();

// Runs the tool's work, `run`(argc, argv), and turns a run that the system
// cannot give memory or a thread into a clear failure: "NAME: out of memory" or
// "NAME: cannot start a thread: WHY" on standard error, every temporary file
// removed on the way out, status host::kOutOfResources.
int runWithinResources(int (*run)(int, char**), int argc, char** argv);

// A bad command line: "NAME: PROBLEM", the usage lines and where to read more on
// standard error; returns host::kBadCommandLine.
int usageError(const char* problem, const Synopsis& synopsis);

}  // namespace tool
