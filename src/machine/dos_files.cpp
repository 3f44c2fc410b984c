// DOS files on the host file system, read-only.
//
// DOS opens only files: a directory, a pipe, a device or a socket of that name is
// refused with "access denied", and nothing is opened in a way that could block.
// The host hands the whole name to the file system (up to 255 bytes); it has no
// 79-character path limit of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos_errors.h"
#include "platform/dos.h"

namespace pc {
namespace {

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
}  // namespace pc

uint16_t fileOpenRead(const char* name, uint8_t length, FileHandle& handle) {
  std::string path(name, length);
  if (path.find('\0') != std::string::npos) return pc::kPathNotFound;
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    int error = errno;
    return error == ENOENT ? pc::missingNameError(path) : pc::dosErrorFromErrno(error);
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return pc::kAccessDenied;
  }
  if (descriptor > 0xFFFF) {
    ::close(descriptor);
    return pc::kTooManyOpenFiles;
  }
  handle = static_cast<FileHandle>(descriptor);
  return 0;
}

uint16_t fileSeek(FileHandle handle, uint32_t position) {
  if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0)
    return pc::dosErrorFromErrno(errno);
  return 0;
}

uint16_t fileSize(FileHandle handle, uint32_t& size) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return pc::dosErrorFromErrno(errno);
  // DOS sizes are 32 bits; a larger host file counts as the largest DOS file.
  size = status.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(status.st_size);
  return 0;
}

uint16_t fileRead(FileHandle handle, uint8_t* bytes, uint16_t count) {
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(handle, bytes + got, count - got);
    if (n == 0) return pc::kReadPastEnd;
    if (n < 0) {
      if (errno == EINTR) continue;
      return pc::dosErrorFromErrno(errno);
    }
    got += static_cast<size_t>(n);
  }
  return 0;
}

uint16_t fileClose(FileHandle handle) {
  if (::close(handle) != 0 && errno != EINTR) return pc::dosErrorFromErrno(errno);
  return 0;
}
