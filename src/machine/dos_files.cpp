// DOS files on the host file system, read-only.
//
// DOS opens only files: a directory, a pipe, a device or a socket of that name is
// refused with "access denied", and nothing is opened in a way that could block.
// The host hands the whole name to the file system (up to 255 bytes); it has no
// 79-character path limit of its own.
//
// Handles are DOS's: the program's files get handles 5 to 19 (0 to 4 are the
// standard devices), each standing for a host descriptor of its own, so a program
// can reach only the files it opened. When the program ends, DOS closes every file
// it left open; so does runProgram, however the program ended.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine/dos_errors.h"
#include "machine/machine.h"
#include "machine/processor_side.h"

namespace pc {
namespace {

constexpr uint16_t kFirstFileHandle = 5;
constexpr int kFileHandles = 15;
// The host descriptor behind each of the program's handles, -1 when free.
int openDescriptors[kFileHandles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

int descriptorOf(uint16_t handle) {
  if (handle < kFirstFileHandle || handle >= kFirstFileHandle + kFileHandles) return -1;
  return openDescriptors[handle - kFirstFileHandle];
}

// DOS tells a missing file (2) from a missing directory on its way (3).
uint16_t missingNameError(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return kFileNotFound;
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

}  // namespace

namespace internal {

void closeProgramFiles() {
  for (int& descriptor : openDescriptors) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
  }
}

}  // namespace internal

uint16_t dos::openRead(std::string_view name, uint16_t& handle) {
  std::string path(name);
  if (path.find('\0') != std::string::npos) return kPathNotFound;
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    int error = errno;
    return error == ENOENT ? missingNameError(path) : dosErrorFromErrno(error);
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return kAccessDenied;
  }
  for (int slot = 0; slot < kFileHandles; ++slot) {
    if (openDescriptors[slot] < 0) {
      openDescriptors[slot] = descriptor;
      handle = static_cast<uint16_t>(kFirstFileHandle + slot);
      return 0;
    }
  }
  ::close(descriptor);
  return kTooManyOpenFiles;
}

uint16_t dos::seek(uint16_t handle, uint32_t position) {
  int descriptor = descriptorOf(handle);
  if (descriptor < 0) return kInvalidHandle;
  if (::lseek(descriptor, static_cast<off_t>(position), SEEK_SET) < 0)
    return dosErrorFromErrno(errno);
  return 0;
}

uint16_t dos::size(uint16_t handle, uint32_t& bytes) {
  int descriptor = descriptorOf(handle);
  if (descriptor < 0) return kInvalidHandle;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return dosErrorFromErrno(errno);
  // DOS sizes are 32 bits; a larger host file counts as the largest DOS file.
  bytes = status.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(status.st_size);
  return 0;
}

uint16_t dos::read(uint16_t handle, uint8_t* bytes, uint16_t count) {
  int descriptor = descriptorOf(handle);
  if (descriptor < 0) return kInvalidHandle;
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(descriptor, bytes + got, count - got);
    if (n == 0) return kReadPastEnd;
    if (n < 0) {
      if (errno == EINTR) continue;
      return dosErrorFromErrno(errno);
    }
    got += static_cast<size_t>(n);
  }
  return 0;
}

uint16_t dos::close(uint16_t handle) {
  int descriptor = descriptorOf(handle);
  if (descriptor < 0) return kInvalidHandle;
  // The handle is free whatever the host says: a failed close leaves no descriptor.
  openDescriptors[handle - kFirstFileHandle] = -1;
  if (::close(descriptor) != 0 && errno != EINTR) return dosErrorFromErrno(errno);
  return 0;
}

}  // namespace pc
