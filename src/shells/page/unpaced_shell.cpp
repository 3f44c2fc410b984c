// The page's shell for a recording: the program runs flat out on the worker's
// one thread, as the recorder's does on the host, with every key given by the
// recording's own session from the watcher's calls. Nothing waits, and the
// program's exit leaves the module's call through the worker's leave.
#include "machine/machine_shell.h"
#include "shells/page/record_imports.h"

namespace pc::shell {

int runToExit(void (*program)()) {
  program();
  return 0;  // the program always leaves through leaveProgram
}

void leaveProgram(uint8_t status) { pageLeave(status); }

// The processor is never paced here, so no time is ever asked of the clock but
// at the speed's setting.
double secondsNow() { return 0; }
void sleepFor(double) {}

// A halt ends at once: no one else can deliver a key, and the clock counts the
// halt's time (pc::kHaltTime), which is what the session's patience measures.
void waitForInterrupt() {}
void interruptTaken() {}

// The session's keys come with interrupts on; with them off nothing could turn
// them on again while it waits.
bool letProgramRun() { return false; }

}  // namespace pc::shell
