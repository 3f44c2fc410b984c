// The page's shell around the machine: everything runs on the browser's one
// thread, and the processor's waits go back to the browser instead of blocking it.
#include "machine/machine_shell.h"
#include "shells/page/page_imports.h"

namespace pc::shell {
namespace {
// Rests shorter than this are kept for the next check-in: the processor's clock
// asks again with the debt added, so the pace holds. Each rest is a task of the
// browser's; at 10 ms the zoom rests about 85 times a second, not 156 (4 ms).
constexpr double kShortestPause = 0.010;
}  // namespace

int runToExit(void (*program)()) {
  program();
  return 0;  // the program always leaves through leaveProgram
}

void leaveProgram(uint8_t status) { pageLeave(status); }

double secondsNow() { return pageNow() / 1000.0; }

void sleepFor(double seconds) {
  if (seconds >= kShortestPause) pagePause(seconds * 1000.0);
}

void waitForInterrupt() { pageHalt(); }

// The page delivers keys only while the program waits, and wakes a halted
// program itself.
void interruptTaken() {}

// The program cannot run while the page's keyboard handler does.
bool letProgramRun() { return false; }

}  // namespace pc::shell
