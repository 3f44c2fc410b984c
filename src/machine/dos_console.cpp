// Standard output: the bytes go to the host's descriptor as they are, and, in text
// mode, onto the simulated text screen as the console would show them.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "dos_errors.h"
#include "machine.h"
#include "pc.h"
#include "platform/dos.h"

namespace pc {
namespace {
std::atomic<int> outputDescriptor{1};
}

void setStandardOutput(int descriptor) { outputDescriptor.store(descriptor); }

namespace internal {
void resetConsole() { outputDescriptor.store(1); }
}  // namespace internal

namespace {

uint16_t writeAll(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = ::write(descriptor, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<size_t>(written);
      continue;
    }
    if (written == 0) return kDiskWriteError;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a full non-blocking pipe: wait for room
      pollfd room{descriptor, POLLOUT, 0};
      ::poll(&room, 1, -1);
      continue;
    }
    if (errno == EIO) return kWriteFault;
    return dosErrorFromErrno(errno);
  }
  return 0;
}

}  // namespace
}  // namespace pc

uint16_t writeStandardOutput(const char* bytes, uint16_t count) {
  uint16_t error = pc::writeAll(pc::outputDescriptor.load(), bytes, count);
  std::string_view text(bytes, count);
  if (pc::videoMode() != 0x13) pc::internal::putTextBytes(text);
  if (auto& observer = pc::observers().consoleWrite) observer(text);
  return error;
}
