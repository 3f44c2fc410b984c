#include "tools/convert/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/common/shown_name.h"

namespace convert {

namespace {

std::string tooLarge(const std::string& path) {
  return tool::shownName(path) + ": too large: the converter reads image files of at most " +
         std::to_string(kMaxImageFileBytes >> 20) + " MiB";
}

}  // namespace

InputResult readInputFile(const std::string& path, std::string& bytes, std::string& error) {
  // Without blocking: a FIFO with no writer must not hold the converter up.
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    error = "cannot read " + tool::shownName(path) + ": " + std::strerror(errno);
    return InputResult::unreadable;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    error = "cannot read " + tool::shownName(path) + ": " + std::strerror(errno);
    ::close(descriptor);
    return InputResult::unreadable;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "cannot read " + tool::shownName(path) + ": " +
            (S_ISDIR(status.st_mode) ? "it is a folder" : "not a regular file");
    ::close(descriptor);
    return InputResult::unreadable;
  }
  if (static_cast<unsigned long long>(status.st_size) > kMaxImageFileBytes) {
    error = tooLarge(path);
    ::close(descriptor);
    return InputResult::tooLarge;
  }
  bytes.reserve(static_cast<size_t>(status.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      error = "cannot read " + tool::shownName(path) + ": " + std::strerror(errno);
      ::close(descriptor);
      return InputResult::unreadable;
    }
    // A file that grows while it is read stops at the bound all the same.
    if (bytes.size() + static_cast<size_t>(n) > kMaxImageFileBytes) {
      error = tooLarge(path);
      ::close(descriptor);
      return InputResult::tooLarge;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(descriptor);
  return InputResult::read;
}

}  // namespace convert
