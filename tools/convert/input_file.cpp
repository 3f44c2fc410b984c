#include "tools/convert/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/common/shown_name.h"

namespace convert {

namespace {

// A count of bytes as people read it: 268,435,456.
std::string grouped(size_t number) {
  std::string digits = std::to_string(number);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string tooLarge(const std::string& path) {
  return imageName(path) + ": too large: the converter reads image files of at most " +
         grouped(kMaxImageFileBytes) + " bytes";
}

std::string cannotRead(const std::string& path, const char* why) {
  return "cannot read " + imageName(path) + ": " + why;
}

// What `descriptor` holds, at most kMaxImageFileBytes of it, read to its end.
InputResult readAll(int descriptor, const std::string& path, std::string& bytes,
                    std::string& error) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n == 0) return InputResult::read;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A pipe left without blocking by whoever opened it: wait for more.
        pollfd wait{descriptor, POLLIN, 0};
        ::poll(&wait, 1, -1);
        continue;
      }
      error = cannotRead(path, std::strerror(errno));
      return InputResult::unreadable;
    }
    // A file that grows while it is read, or a pipe that never ends, stops at
    // the bound all the same.
    if (bytes.size() + static_cast<size_t>(n) > kMaxImageFileBytes) {
      error = tooLarge(path);
      return InputResult::tooLarge;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

std::string imageName(const std::string& path) {
  return path == kStandardInput ? "standard input" : tool::shownName(path);
}

InputResult readInputFile(const std::string& path, std::string& bytes, std::string& error) {
  const bool standardInput = path == kStandardInput;
  // Without blocking: a FIFO with no writer must not hold the converter up.
  int descriptor =
      standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    error = cannotRead(path, std::strerror(errno));
    return InputResult::unreadable;
  }
  auto closed = [&](InputResult result) {
    if (!standardInput) ::close(descriptor);
    return result;
  };
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    error = cannotRead(path, std::strerror(errno));
    return closed(InputResult::unreadable);
  }
  if (S_ISDIR(status.st_mode)) {
    error = cannotRead(path, "it is a folder");
    return closed(InputResult::unreadable);
  }
  // Standard input may be a pipe, but never the terminal: no one types an image.
  if (standardInput ? ::isatty(descriptor) == 1 : !S_ISREG(status.st_mode)) {
    error = cannotRead(path, standardInput ? "it is a terminal" : "not a regular file");
    return closed(InputResult::unreadable);
  }
  if (S_ISREG(status.st_mode)) {
    if (static_cast<unsigned long long>(status.st_size) > kMaxImageFileBytes) {
      error = tooLarge(path);
      return closed(InputResult::tooLarge);
    }
    bytes.reserve(static_cast<size_t>(status.st_size));
  }
  return closed(readAll(descriptor, path, bytes, error));
}

}  // namespace convert
