// What the simulated PC asks of the shell it runs in. The host's shell runs the
// program on a thread of its own, with other threads that deliver keys and read
// the adapter; the page's runs everything on the browser's one thread and lets the
// program's waits go back to the browser.
#pragma once

#include <cstdint>

#include "shell_lock.h"  // by include path: the shell's own

namespace pc::shell {

// Holds a Lock or RecursiveLock of shell_lock.h for a scope.
template <class L>
class Hold {
 public:
  explicit Hold(L& lock) : lock_(lock) { lock_.lock(); }
  ~Hold() { lock_.unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  L& lock_;
};

// Runs the program on the calling thread until it leaves; returns its exit status.
int runToExit(void (*program)());
// Ends the program's run with this status, from anywhere inside it (DOS's
// function 4Ch).
[[noreturn]] void leaveProgram(uint8_t status);

// A monotonic clock, in seconds from any start.
double secondsNow();
// The processor is ahead of its time: it rests this long (the host sleeps, the
// page goes back to the browser until then).
void sleepFor(double seconds);

// The processor halted: returns at the next interrupt, or after a short while in
// which the shell may have asked the program to quit.
void waitForInterrupt();
// An interrupt was taken: ends a waitForInterrupt.
void interruptTaken();

// A keyboard byte waits for the program to enable interrupts again: lets the
// program run on. False when it cannot run until the caller returns.
bool letProgramRun();

}  // namespace pc::shell
