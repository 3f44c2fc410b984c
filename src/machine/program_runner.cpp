// Running a program: its command line, its exit, a fresh machine.
#include <cstdlib>
#include <string>

#include "machine/bus.h"
#include "machine/machine.h"
#include "machine/machine_shell.h"
#include "machine/pc.h"
#include "machine/processor_side.h"

namespace pc {
namespace {

std::vector<std::string> commandLine;
const Program* running;

}  // namespace

void powerOn() {
  internal::resetAdapter();
  internal::clearTextScreen();
  internal::resetInterrupts();
  internal::resetConsole();
  internal::closeProgramFiles();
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
