/*
 * Makes a uniquely named temporary folder and hands it to the process's cleanup slot, so that
 * normal exit and stop signals both remove it. Failure after the folder is made undoes it here, as
 * no slot knows it yet.
 */
#include "tools/common/private_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/temporary_names.h"

namespace tool {

std::string makePrivateFolder(const char* tool, std::string& error) {
  const char* root = std::getenv("TMPDIR");
  // A relative or empty TMPDIR falls back to /tmp; mkdtemp then replaces the X's in place, so
  // `path` becomes the real name.
  std::string path = std::string(root && root[0] == '/' ? root : "/tmp") + "/" + tool + ".XXXXXX";
  SignalsHeld held;
  if (::mkdtemp(path.data()) == nullptr) {
    error = "cannot make a temporary folder in " +
            tool::shownName(path.substr(0, path.rfind('/'))) + ": " + std::strerror(errno);
    return "";
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0 || !holdTemporaryFolder(path.c_str(), descriptor)) {
    error = "cannot make a temporary folder " + tool::shownName(path) + ": " +
            std::strerror(descriptor < 0 ? errno : ENAMETOOLONG);
    if (descriptor >= 0) ::close(descriptor);
    ::rmdir(path.c_str());
    return "";
  }
  static bool removedAtExit = false;
  if (!removedAtExit) removedAtExit = std::atexit(removeTemporaryFiles) == 0;
  return path;
}

}  // namespace tool
