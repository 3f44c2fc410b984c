#include "picture_pair.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "picture_files.h"

namespace convert {

namespace {

std::string because(const std::string& path) {
  return "cannot write " + path + ": " + std::strerror(errno);
}

// A complete new file beside `target`, under a name of its own; empty on failure.
std::string writeBeside(const std::string& target, const std::vector<uint8_t>& bytes,
                        std::string& error) {
  std::string name = target + ".XXXXXX";
  int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    error = because(target);
    return "";
  }
  // The permissions an ordinary new file would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool written = ::fchmod(descriptor, 0666 & ~mask) == 0;
  for (size_t done = 0; written && done < bytes.size();) {
    ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      written = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  written = written && ::fsync(descriptor) == 0;
  if (!written) error = because(target);
  if (::close(descriptor) != 0 && written) {
    error = because(target);
    written = false;
  }
  if (!written) {
    ::unlink(name.c_str());
    return "";
  }
  return name;
}

// One new file moved into place. What was there before is kept under the new
// file's temporary name until the pair is complete, so that it can be put back.
struct Placement {
  std::string target, temporary;
  bool replaced = false;  // the old file now lives at `temporary`
  bool placed = false;

  bool place(bool replace, std::string& error) {
    if (replace &&
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      replaced = placed = true;
      return true;
    }
    // Nothing to exchange with, or a file system that cannot exchange.
    bool moved = replace ? ::rename(temporary.c_str(), target.c_str()) == 0
                         : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                                       RENAME_NOREPLACE) == 0;
    if (!replace && !moved && errno == EINVAL) {
      moved = ::link(temporary.c_str(), target.c_str()) == 0;
      if (moved) ::unlink(temporary.c_str());
    }
    if (!moved) {
      error = errno == EEXIST ? target + " exists (--force replaces it)" : because(target);
      return false;
    }
    placed = true;
    return true;
  }

  void undo() {
    if (!placed) return;
    if (replaced)
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    else
      ::unlink(target.c_str());
    placed = false;
  }

  // The temporary name holds the old file after an exchange, and the new one if
  // it was never placed: either way it goes.
  void tidy() {
    if (replaced || !placed) ::unlink(temporary.c_str());
  }
};

// A name that can take a new file: nothing there, or with `replace` a file.
bool usable(const std::string& path, bool replace, std::string& error) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return true;
  if (S_ISDIR(status.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  if (!replace) {
    error = path + " exists (--force replaces it)";
    return false;
  }
  return true;
}

}  // namespace

bool writePicturePair(const std::string& base, const IndexedPicture& picture, bool replace,
                      std::string& error) {
  const std::string paths[2] = {base + ".vga", base + ".pal"};
  for (const std::string& path : paths)
    if (!usable(path, replace, error)) return false;

  const std::vector<uint8_t> contents[2] = {pictureFileBytes(picture), paletteFileBytes(picture)};

  Placement placements[2];
  bool done = true;
  for (int i = 0; i < 2 && done; ++i) {
    placements[i].target = paths[i];
    placements[i].temporary = writeBeside(paths[i], contents[i], error);
    done = !placements[i].temporary.empty();
  }
  for (int i = 0; i < 2 && done; ++i) done = placements[i].place(replace, error);
  if (!done)
    for (Placement& placement : placements) placement.undo();
  for (Placement& placement : placements)
    if (!placement.temporary.empty()) placement.tidy();
  return done;
}

}  // namespace convert
