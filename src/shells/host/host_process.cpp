/*
 * Settles signals and standard descriptors before other files are opened.
 */
#include "shells/host/host_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace host {

void prepareHostProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  // Upwards, because open takes the lowest free number: it normally lands on the descriptor
  // itself.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) >= 0) continue;
    int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (placeholder >= 0 && placeholder != descriptor) {
      ::dup2(placeholder, descriptor);
      ::close(placeholder);
    }
  }
}

}  // namespace host
