// Command lines read by getopt_long's rules, so that the window and the tools
// take what users of other command-line tools type.
#pragma once

#include <string>
#include <vector>

namespace host {

// One option a command takes: its long name, its one-letter form ('\0' for none)
// and whether it takes a value.
struct OptionSpec {
  const char* name;
  char letter;
  bool takesValue;
};

// One word of the command line as read: an option, by its place in the tool's
// table, with its value; or an operand.
struct CommandWord {
  static constexpr int kOperand = -1;
  int option;
  std::string value;  // the option's value, or the operand itself
};

// Reads argv[1..argc) into `words`, in order: long options as --name=value or
// --name value (or any abbreviation that names one option only), one-letter ones
// as -x value or -xvalue and several together (-qf); operands anywhere, "-"
// among them, and every word after "--". Returns what was wrong with the command
// line ("" when nothing was), `words` holding what came before it. Messages
// name options as --name (or -x when only a letter was typed).
std::string readCommandLine(int argc, char** argv, const std::vector<OptionSpec>& options,
                            std::vector<CommandWord>& words);

}  // namespace host
