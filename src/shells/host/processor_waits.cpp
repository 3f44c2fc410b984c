// The processor's waits on the host: the program's thread sleeps. A halted
// processor sleeps on a condition that the next interrupt (or a quit request)
// signals; the time limit only bounds a wait that nothing ends.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "machine/machine_shell.h"
#include "machine/pc.h"

namespace pc::shell {
namespace {

std::mutex wakeMutex;
std::condition_variable wake;
uint64_t interruptGeneration;  // guarded by wakeMutex

}  // namespace

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void waitForInterrupt() {
  std::unique_lock lock(wakeMutex);
  uint64_t seen = interruptGeneration;
  wake.wait_for(lock, std::chrono::duration<double>(kHaltTime),
                [seen] { return interruptGeneration != seen; });
}

void interruptTaken() {
  {
    std::lock_guard lock(wakeMutex);
    ++interruptGeneration;
  }
  wake.notify_all();
}

bool letProgramRun() {
  std::this_thread::yield();
  return true;
}

}  // namespace pc::shell
