#include "tools/common/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/common/shown_name.h"
#include "tools/common/temporary_names.h"
#include "tools/common/tool_process.h"

namespace tool {
namespace {

std::string because(const std::string& path, int number) {
  return "cannot write " + outputName(path) + ": " + std::strerror(number);
}

std::string exists(const std::string& path) {
  return tool::shownName(path) + " exists (--force replaces it)";
}

std::string keptChanging(const std::string& path) {
  return "cannot write " + tool::shownName(path) +
         ": what stands at the name kept changing while it was being replaced";
}

// The same, when what a race swapped in could not be put back: it is left at
// the temporary name, which is said.
std::string keptChanging(const std::string& path, const std::string& displaced) {
  return keptChanging(path) + "; what was swapped in is left as " + tool::shownName(displaced);
}

// Whether `path` is the file seen as `file`.
bool holds(const std::string& path, const struct stat& file) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && now.st_dev == file.st_dev && now.st_ino == file.st_ino;
}

bool replaceable(mode_t mode) { return S_ISREG(mode) || S_ISLNK(mode); }

// The temporary's name: hidden, in the target's folder, the target's own name cut
// so that the whole stays within a file name's 255 bytes.
std::string temporaryPattern(const std::string& target) {
  // Standard output's file is made in the system's temporary folder, then copied
  // out once complete.
  if (isStandardOutput(target)) {
    const char* root = std::getenv("TMPDIR");
    return std::string(root && root[0] == '/' ? root : "/tmp") + "/." + tool::name() + ".XXXXXX";
  }
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name.substr(0, 200) + ".XXXXXX";
}

// What stands at a name that only a regular file or a link may take.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  return "it is not a regular file";
}

// Creates a file at a fresh name made from `pattern`, exclusively, and takes a
// signal slot for it; -1 with errno on failure.
int createExclusively(std::string& pattern, int& slot) {
  SignalsHeld held;
  int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) return -1;
  slot = holdTemporaryName(pattern.c_str());
  if (slot < 0) {
    ::close(descriptor);
    ::unlink(pattern.c_str());
    errno = ENAMETOOLONG;
    return -1;
  }
  return descriptor;
}

}  // namespace

bool isStandardOutput(const std::string& path) { return path == "-"; }

std::string outputName(const std::string& path) {
  return isStandardOutput(path) ? "standard output" : tool::shownName(path);
}

bool checkTarget(const std::string& path, bool replace, std::string& error) {
  if (isStandardOutput(path)) {
    const int mode = ::fcntl(1, F_GETFL);
    if (mode < 0 || (mode & O_ACCMODE) == O_RDONLY) {
      error = "cannot write standard output: it is closed";
      return false;
    }
    if (::isatty(1) == 1) {
      error = "cannot write standard output: it is a terminal (send it to a file or a pipe)";
      return false;
    }
    return true;
  }
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return true;
    error = because(path, errno);
    return false;
  }
  if (!replaceable(status.st_mode)) {
    error = "cannot write " + tool::shownName(path) + ": " + kindOf(status.st_mode);
    return false;
  }
  if (!replace) {
    error = exists(path);
    return false;
  }
  return true;
}

Placed moveIntoPlace(const std::string& from, const std::string& target, bool replace,
                     std::string& error) {
  // Each move takes only what was looked at: an empty name (the move fails if
  // anything has come to stand there since), or the very file or link seen
  // (exchanged, and put back if what came out is anything else). A look that the
  // file system overtakes is taken again, a few times.
  struct stat ours {};
  if (::lstat(from.c_str(), &ours) != 0) {
    error = because(target, errno);
    return Placed::no;
  }
  for (int look = 0; look < 4; ++look) {
    // After a swap put back, the temporary name must hold the run's file still.
    if (look > 0 && !holds(from, ours)) {
      error = keptChanging(target, from);
      return Placed::overtaken;
    }
    struct stat seen {};
    if (::lstat(target.c_str(), &seen) != 0) {
      if (errno != ENOENT) {
        error = because(target, errno);
        return Placed::no;
      }
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return Placed::intoEmptyName;
      if (errno == EEXIST) continue;
      if (errno != EINVAL) {
        error = because(target, errno);
        return Placed::no;
      }
      // A file system that cannot rename without replacing: a hard link never
      // replaces either.
      if (::link(from.c_str(), target.c_str()) == 0) {
        ::unlink(from.c_str());
        return Placed::intoEmptyName;
      }
      if (errno == EEXIST) continue;
      // Nor link: with --force the nearest this file system has, a rename right
      // after the look.
      if (!replace || ::rename(from.c_str(), target.c_str()) != 0) {
        error = because(target, errno);
        return Placed::no;
      }
      return Placed::replaced;
    }
    // Without --force whatever stands there stays, said so as for any name taken.
    if (!replace) {
      error = exists(target);
      return Placed::no;
    }
    if (!checkTarget(target, replace, error)) return Placed::no;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      if (holds(from, seen) && replaceable(seen.st_mode)) return Placed::exchanged;
      // Something else was swapped in after the look: it goes back where it was,
      // and if the name has been taken again meanwhile, it stays where it is now,
      // under the temporary name, no longer the run's to remove.
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0 &&
          ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        error = keptChanging(target, from);
        return Placed::overtaken;
      }
      continue;
    }
    if (errno == ENOENT) continue;  // gone since the look
    if (errno != EINVAL) {
      error = because(target, errno);
      return Placed::no;
    }
    // A file system that cannot exchange: a rename right after the look.
    if (::rename(from.c_str(), target.c_str()) != 0) {
      error = because(target, errno);
      return Placed::no;
    }
    return Placed::replaced;
  }
  const bool ours_still = holds(from, ours);
  error = ours_still ? keptChanging(target) : keptChanging(target, from);
  return ours_still ? Placed::no : Placed::overtaken;
}

bool checkFolder(const std::string& path, std::string& error) {
  std::string probe = temporaryPattern(path);
  int slot = -1;
  int descriptor = createExclusively(probe, slot);
  if (descriptor < 0) {
    error = because(path, errno);
    return false;
  }
  ::close(descriptor);
  SignalsHeld held;
  ::unlink(probe.c_str());
  dropTemporaryName(slot);
  return true;
}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string& target, std::string& error) {
  abandon();
  target_ = target;
  temporary_ = temporaryPattern(target);
  size_ = 0;
  failed_ = false;
  descriptor_ = createExclusively(temporary_, slot_);
  if (descriptor_ < 0) {
    error = because(target, errno);
    temporary_.clear();
    return false;
  }
  if (::fchmod(descriptor_, tool::newFileMode()) != 0) {
    error = because(target, errno);
    abandon();
    return false;
  }
  return true;
}

bool OutputFile::write(const void* bytes, size_t count, std::string& error) {
  if (failed_ || descriptor_ < 0) {
    error = failed_ ? failure_ : because(target_, EBADF);
    return false;
  }
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = ::write(descriptor_, next, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = because(target_, n == 0 ? ENOSPC : errno);
      failed_ = true;
      error = failure_;
      return false;
    }
    next += n;
    count -= static_cast<size_t>(n);
    size_ += static_cast<uint64_t>(n);
  }
  return true;
}

bool OutputFile::close(bool durable, std::string& error) {
  if (descriptor_ >= 0) {
    if (!failed_ && durable && ::fsync(descriptor_) != 0) {
      failure_ = because(target_, errno);
      failed_ = true;
    }
    if (::close(descriptor_) != 0 && !failed_) {
      failure_ = because(target_, errno);
      failed_ = true;
    }
    descriptor_ = -1;
  }
  if (failed_ || temporary_.empty()) {
    error = failed_ ? failure_ : because(target_, EBADF);
    return false;
  }
  return true;
}

bool OutputFile::copyToStandardOutput(std::string& error) {
  char buffer[1 << 16];
  for (uint64_t at = 0; at < size_;) {
    const ssize_t n = ::pread(descriptor_, buffer, sizeof buffer, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write standard output: " + std::string(std::strerror(n == 0 ? EIO : errno));
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = ::write(1, buffer + done, static_cast<size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error = because(target_, written == 0 ? EIO : errno);
        return false;
      }
      done += written;
    }
    at += static_cast<uint64_t>(n);
  }
  return true;
}

bool OutputFile::commit(bool replace, std::string& error) {
  if (isStandardOutput(target_)) {
    // Complete, and only then copied out: nothing of a file cut short is ever
    // sent on.
    const bool copied = !failed_ && descriptor_ >= 0 && copyToStandardOutput(error);
    if (!copied && failed_) error = failure_;
    abandon();
    return copied;
  }
  if (!close(false, error)) {
    abandon();
    return false;
  }
  SignalsHeld held;
  // Looked at again right before the move, to say what stands there; the move
  // itself takes only what it sees.
  if (!checkTarget(target_, replace, error)) {
    abandon();
    return false;
  }
  switch (moveIntoPlace(temporary_, target_, replace, error)) {
    case Placed::no:
      abandon();
      return false;
    case Placed::overtaken:
      release();
      return false;
    case Placed::exchanged:
      // The old file now has the temporary name.
      ::unlink(temporary_.c_str());
      break;
    case Placed::intoEmptyName:
    case Placed::replaced:
      break;
  }
  release();
  return true;
}

void OutputFile::abandon() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  if (temporary_.empty()) return;
  SignalsHeld held;
  ::unlink(temporary_.c_str());
  release();
}

void OutputFile::release() {
  SignalsHeld held;
  dropTemporaryName(slot_);
  slot_ = -1;
  temporary_.clear();
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = tool::stopSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace tool
