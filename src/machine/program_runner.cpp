// Running the program: its command line, its exit, a fresh machine.
#include <cstring>
#include <string>

#include "app/program_flow.h"
#include "app/program_state.h"
#include "machine.h"
#include "machine_shell.h"
#include "pc.h"
#include "platform/dos.h"
#include "target/machine_core.h"

namespace pc {
namespace core {
uint64_t processorWork;
int32_t watchedVideoOffset = -1;
thread_local bool onProgramThread;

void videoWatchHit(uint16_t offset) {
  if (auto& observer = observers().videoWatch) observer(offset);
}
}  // namespace core

namespace {

std::vector<std::string> commandLine;
Observers currentObservers;

}  // namespace

Observers& observers() { return currentObservers; }

void watchVideoOffset(int32_t offset) { core::watchedVideoOffset = offset; }

void powerOn() {
  internal::resetAdapter();
  internal::clearTextScreen();
  internal::resetInterrupts();
  internal::resetPorts();
  internal::resetConsole();
  currentObservers = Observers{};
  core::watchedVideoOffset = -1;
  core::quitRequested.store(false);
  setProcessorSpeed(0);
}

int runProgram(const std::vector<std::string>& arguments) {
  commandLine = arguments;
  resetProgramState();
  core::onProgramThread = true;
  int status = shell::runToExit(vistadorMain);
  core::onProgramThread = false;
  return status;
}

}  // namespace pc

uint16_t argumentCount() { return static_cast<uint16_t>(pc::commandLine.size()); }

uint8_t argumentText(uint16_t index, char* text) {
  const std::string& argument = pc::commandLine.at(index);
  size_t length = argument.size() < 255 ? argument.size() : 255;
  std::memcpy(text, argument.data(), length);
  return static_cast<uint8_t>(length);
}

// The host's code has no 16-bit addresses: it names the operation instead.
CodePlace failurePlace(uint32_t site, const void*) {
  return CodePlace{static_cast<uint16_t>(site >> 16), static_cast<uint16_t>(site)};
}

void exitProgram(uint8_t status) { pc::shell::leaveProgram(status); }
