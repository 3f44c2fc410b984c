// The host's locks: the program's thread and the shell's threads share the
// machine's state.
#pragma once

#include <mutex>

namespace pc::shell {
using Lock = std::mutex;
using RecursiveLock = std::recursive_mutex;
}  // namespace pc::shell
