#include "shells/host/standard_streams.h"

#include <cstdio>

namespace host {

bool standardStreamsWritten() {
  bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  // Standard error is unbuffered: a failed write has already set its error flag.
  written = std::fflush(stderr) == 0 && std::ferror(stderr) == 0 && written;
  return written;
}

int answerOnStandardOutput(const char* text) {
  std::fputs(text, stdout);
  return standardStreamsWritten() ? 0 : host::kOutputLost;
}

}  // namespace host
