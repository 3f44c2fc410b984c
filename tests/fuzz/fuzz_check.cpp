/*
 * Ends the process when a check fails, and gives the targets one folder per process, made on first
 * use, with a plain way to write files.
 */
#include "tests/fuzz/fuzz_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

void fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, detail.c_str());
  std::abort();
}

namespace {
std::string folder;
void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
}  // namespace

const std::string& scratchFolder() {
  if (folder.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vistador-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern holds the real path only once this
    // succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) fail(__FILE__, __LINE__, "mkdtemp", pattern);
    folder = pattern;
    // Runs at a normal exit only: the abort in fail skips it, and the folder stays.
    std::atexit(removeFolder);
  }
  return folder;
}

bool writeFile(const std::string& path, const uint8_t* bytes, size_t count) {
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  bool written = true;
  while (count > 0 && written) {
    // May take fewer bytes than asked: 4 of 10 leaves 6 for the next turn.
    ssize_t n = ::write(descriptor, bytes, count);
    written = n > 0;
    if (written) {
      bytes += n;
      count -= static_cast<size_t>(n);
    }
  }
  // Closing comes first in the test, so the descriptor is released even after a failed write.
  return ::close(descriptor) == 0 && written;
}

}  // namespace fuzz
