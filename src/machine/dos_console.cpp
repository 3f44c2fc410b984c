// Standard output: the bytes go to the host's descriptor as they are, and, in text
// mode, onto the simulated text screen as the console would show them.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "machine/dos_errors.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "machine/processor_side.h"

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

uint16_t dos::writeStandardOutput(std::string_view bytes) {
  uint16_t error = writeAll(outputDescriptor.load(), bytes.data(), bytes.size());
  if (videoMode() != kMode13h) internal::putTextBytes(bytes);
  internal::events.consoleWrite.notify(bytes);
  return error;
}

}  // namespace pc
