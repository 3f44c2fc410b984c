#include "tools/record/job_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace record {

namespace {

// Bytes a job takes for each pixel of a frame: its frame and the one before,
// the compressed frame, and the buffers that gather it (measured: 5.6 at
// 2560 x 3200), rounded up.
constexpr uint64_t kBytesPerPixel = 6;

// A number in kB from /proc/self/status or /proc/meminfo's line `name`, as bytes.
uint64_t procKilobytes(const char* file, const std::string& name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, name.size(), name) != 0) continue;
    std::istringstream fields(line.substr(name.size()));
    uint64_t kilobytes = 0;
    fields >> kilobytes;
    return kilobytes * 1024;
  }
  return 0;
}

uint64_t stackBytes() {
  struct rlimit stack {};
  if (::getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY)
    return uint64_t{8} << 20;
  return stack.rlim_cur;
}

}  // namespace

uint64_t gifJobBytes(int width, int height) {
  return kBytesPerPixel * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) +
         stackBytes();
}

uint64_t memoryForJobs() {
  uint64_t memory = procKilobytes("/proc/meminfo", "MemAvailable:");
  struct rlimit space {};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    const uint64_t used = procKilobytes("/proc/self/status", "VmSize:");
    const uint64_t left = space.rlim_cur > used ? space.rlim_cur - used : 0;
    memory = memory == 0 ? left : std::min(memory, left);
  }
  return memory;
}

unsigned jobsWithin(unsigned jobs, uint64_t bytesPerJob, uint64_t memory) {
  if (memory == 0 || bytesPerJob == 0) return std::max(jobs, 1u);
  const uint64_t fit = memory / 2 / bytesPerJob;
  return static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>(jobs, fit)));
}

}  // namespace record
