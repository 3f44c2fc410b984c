// The tools as a script runs them, and the files they leave.
#pragma once

#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace tools {

struct Run {
  int status;          // the exit status; -1 when it did not start or died of a signal
  std::string output;  // standard output
  std::string errors;  // standard error
};

// What a run reads on standard input: the file `path`, or else `piped` through a
// pipe.
struct Input {
  std::string path = "/dev/null";
  std::optional<std::string> piped;
};

// Runs the program with these arguments, standard output and error captured.
Run run(const std::string& program, const std::vector<std::string>& arguments,
        const Input& input = {});

// What the system allows a run: the limits a shell's ulimit sets, and whether a
// write past the file size limit fails (SIGXFSZ ignored from the start) or
// stops the process (SIGXFSZ as it comes).
struct Limits {
  uint64_t fileSize = 0;      // RLIMIT_FSIZE in bytes; 0: none
  uint64_t addressSpace = 0;  // RLIMIT_AS in bytes; 0: none
  uint64_t stack = 0;         // RLIMIT_STACK in bytes, each new thread's too; 0: as it is
  bool fileSizeSignalIgnored = false;
  std::vector<std::string> environment;  // NAME=value, added
};

// A run that may end by a signal: the raw wait status.
struct Ended {
  int waitStatus;
  std::string output, errors;
  bool exited(int status) const {
    return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == status;
  }
  bool killedBy(int signal) const {
    return WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == signal;
  }
};

// Runs the program within those limits, standard output and error captured.
Ended runLimited(const std::string& program, const std::vector<std::string>& arguments,
                 const Limits& limits);

// Whether this build runs under a sanitizer, whose shadow memory no address
// space limit leaves room for.
bool underSanitizer();

std::string contents(const std::string& path);
// The names in a folder.
std::set<std::string> listing(const std::string& folder);

// An RGB PNG as 8-bit RGB, three bytes a pixel; empty when it cannot be read.
std::vector<uint8_t> readRgbPng(const std::string& path, png_uint_32& width, png_uint_32& height);

}  // namespace tools
