/*
 * Collects what the program prints in an anonymous memory file, whose descriptor serves as the
 * program's standard output until the object closes it.
 */
#include "tests/support/captured_output.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace test {

namespace {
[[noreturn]] void failed(const char* what) {
  std::perror(what);
  std::abort();
}
}  // namespace

CapturedOutput::CapturedOutput() : descriptor_(::memfd_create("stdout", MFD_CLOEXEC)) {
  if (descriptor_ < 0) failed("memfd_create");
}

CapturedOutput::~CapturedOutput() { ::close(descriptor_); }

std::string CapturedOutput::text() const {
  std::string bytes;
  char buffer[4096];
  // pread leaves the file offset alone, so reading midway does not move the place of the next
  // write.
  for (off_t at = 0;;) {
    ssize_t n = ::pread(descriptor_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return bytes;
}

void CapturedOutput::clear() {
  // Without the seek, the next write would land at the old offset, after a gap of zero bytes.
  if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0)
    failed("emptying the captured output");
}

}  // namespace test
