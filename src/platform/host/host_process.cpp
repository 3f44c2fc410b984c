/*
 * Changes process-wide signal and descriptor state, so it must run before anything opens a file
 * that could take descriptor 1.
 */
#include "host_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace pc {

void prepareHostProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  if (::fcntl(1, F_GETFD) >= 0) return;
  int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (placeholder >= 0 && placeholder != 1) {
    ::dup2(placeholder, 1);
    ::close(placeholder);
  }
}

}  // namespace pc
