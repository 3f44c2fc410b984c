// The page's locks: the program, the keyboard and the monitor all run on the
// browser's one thread, so there is nothing to hold.
#pragma once

namespace pc::shell {

struct Lock {
  void lock() {}
  void unlock() {}
};
using RecursiveLock = Lock;

}  // namespace pc::shell
