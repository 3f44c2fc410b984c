// vistador on the host: the program on the simulated PC, exiting with its status.
#include <cstdio>

#include "host_process.h"
#include "pc.h"

int main(int argc, char** argv) {
  pc::prepareHostProcess();
  pc::powerOn();
  pc::observers().vectorSet = [](uint8_t number) {
    if (number == 9 && !(pc::interruptVector(9) == pc::kBiosKeyboardHandler)) {
      std::fputs(
          "vistador: this build has no window or keyboard yet, so nothing can press Space; "
          "vistador-record shows the zoom. Ctrl+C quits.\n",
          stderr);
    }
  };
  return pc::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
