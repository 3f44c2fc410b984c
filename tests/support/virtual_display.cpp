#include "tests/support/virtual_display.h"

#include <unistd.h>

namespace test {

VirtualDisplay::VirtualDisplay(const std::string& screen) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return;
  // Xvfb writes the number of the display it took on the descriptor given, once
  // it takes connections.
  Launch launch;
  launch.command = {"Xvfb",      "-displayfd", std::to_string(pipeEnds[1]),
                    "-screen",   "0",          screen,
                    "-nolisten", "tcp",        "-noreset"};
  server_.emplace(launch);
  ::close(pipeEnds[1]);
  // The number ends with a line feed; it may come in more than one piece.
  std::string number;
  char digit = 0;
  while (::read(pipeEnds[0], &digit, 1) == 1 && digit != '\n') number += digit;
  ::close(pipeEnds[0]);
  if (!number.empty() && digit == '\n') name_ = ":" + number;
}

int VirtualDisplay::run(const std::vector<std::string>& command, const std::string& output,
                        const std::string& errors, std::chrono::seconds limit) const {
  Launch launch;
  launch.command = command;
  launch.addedEnvironment = {"DISPLAY=" + name_};
  launch.standardOutput = output;
  launch.standardError = errors;
  return Child(launch).wait(limit);
}

std::string VirtualDisplay::xdotool(const std::vector<std::string>& arguments) const {
  TempDir scratch;
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  run(command, scratch.file("out"));
  return readFile(scratch.file("out"));
}

}  // namespace test
