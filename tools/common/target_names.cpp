/*
 * Splits paths at their last slash and compares folders by what they are on disk, entries by exact
 * name within them.
 */
#include "tools/common/target_names.h"

#include <sys/stat.h>

namespace tool {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the part before the slash is empty, so the root is named outright.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFolder(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first {
  }, second{};
  // Inode numbers are unique only within one device, so both must match.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool sameEntry(const std::string& a, const std::string& b) {
  return leafOf(a) == leafOf(b) && sameFolder(folderOf(a), folderOf(b));
}

}  // namespace tool
