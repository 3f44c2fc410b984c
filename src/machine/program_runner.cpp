// Running a program: its command line, its exit, a fresh machine.
#include <cstdlib>
#include <string>

#include "machine/bus.h"
#include "machine/machine.h"
#include "machine/machine_shell.h"
#include "machine/pc.h"
#include "machine/processor_side.h"

namespace pc {
namespace bus {
uint64_t processorWork;
int32_t watchedVideoOffset = -1;
// Each thread has its own copy, so setting it in runProgram marks only the thread that made the
// call.
thread_local bool onProgramThread;

void videoWatchHit(uint16_t offset) {
  if (auto& observer = observers().videoWatch) observer(offset);
}
}  // namespace bus

namespace {

std::vector<std::string> commandLine;
const Program* running;
Observers currentObservers;

}  // namespace

Observers& observers() { return currentObservers; }

void watchVideoOffset(int32_t offset) { bus::watchedVideoOffset = offset; }

// Drops the observers and sets the speed to 0, at which paceProcessor never holds the processor
// back, so a host installs its observers and speed after this call.
void powerOn() {
  internal::resetAdapter();
  internal::clearTextScreen();
  internal::resetInterrupts();
  internal::resetPorts();
  internal::resetConsole();
  internal::closeProgramFiles();
  currentObservers = Observers{};
  bus::watchedVideoOffset = -1;
  bus::quitRequested.store(false);
  setProcessorSpeed(0);
}

int runProgram(const Program& program, const std::vector<std::string>& arguments) {
  commandLine = arguments;
  // Only the address is kept, so the caller's Program must outlive the run; the arguments are
  // copied.
  running = &program;
  program.reset();
  bus::onProgramThread = true;
  int status = shell::runToExit(program.entry);
  bus::onProgramThread = false;
  running = nullptr;
  internal::closeProgramFiles();
  return status;
}

// The earlier flag is saved rather than assumed set, so nested ShellWork objects each restore the
// state they found.
ShellWork::ShellWork() : wasProgram_(bus::onProgramThread) { bus::onProgramThread = false; }
ShellWork::~ShellWork() { bus::onProgramThread = wasProgram_; }

namespace internal {

// Valid only during a run: outside runProgram the pointer is null.
void quitProgram() {
  running->quit();
  // A quit that comes back has broken its word: nothing sane is left to run.
  std::abort();
}

}  // namespace internal

uint16_t dos::argumentCount() { return static_cast<uint16_t>(commandLine.size()); }

std::string_view dos::argument(uint16_t index) { return commandLine.at(index); }

void dos::exit(uint8_t status) { shell::leaveProgram(status); }

}  // namespace pc
