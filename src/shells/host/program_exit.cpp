// The program's exit on the host: leaveProgram jumps back to runToExit on the
// program's thread. The program's own code has no destructors to skip, so the
// jump leaves nothing behind.
#include <csetjmp>

#include "machine/machine_shell.h"

namespace pc::shell {
namespace {
thread_local std::jmp_buf* exitJump;
thread_local int exitStatus;
}  // namespace

int runToExit(void (*program)()) {
  std::jmp_buf jump;
  exitJump = &jump;
  if (setjmp(jump) == 0) program();
  exitJump = nullptr;
  return exitStatus;
}

void leaveProgram(uint8_t status) {
  exitStatus = status;
  std::longjmp(*exitJump, 1);
}

}  // namespace pc::shell
