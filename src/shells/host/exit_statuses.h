// The exit statuses of the host's own processes, the window's binary and the
// tools, besides the program's own: the BSD sysexits, each named here for what it
// means to them. Help texts list them from these names too.
#pragma once

#include <sysexits.h>

namespace host {

inline constexpr int kBadCommandLine = EX_USAGE;
// An input that is no picture the tool takes: not an image, a damaged or too
// large one, a picture file without its palette.
inline constexpr int kNotAnImage = EX_DATAERR;
inline constexpr int kCannotRead = EX_NOINPUT;
// A program that stopped drawing, which the recorder gave up on.
inline constexpr int kProgramHung = EX_SOFTWARE;
// The system could not give the memory or the threads a run needs.
inline constexpr int kOutOfResources = EX_OSERR;
inline constexpr int kCannotWrite = EX_CANTCREAT;
// What was written to standard output or error was lost (closed, full, the
// reader gone).
inline constexpr int kOutputLost = EX_IOERR;

}  // namespace host
