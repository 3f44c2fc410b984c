// The tools' command lines, read by getopt_long's rules, so that they take what
// users of other command-line tools type.
#pragma once

#include <string>
#include <vector>

#include "tools/common/tool_process.h"

namespace tool {

// One option a tool takes: its long name, its one-letter form ('\0' for none)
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
// line ("" when nothing was), `words` holding what came before it.
std::string readCommandLine(int argc, char** argv, const std::vector<OptionSpec>& options,
                            std::vector<CommandWord>& words);

// For the small tools, which take names only, besides --help (-h) and
// --version: the names, in order, into `names`. Returns the status to exit with
// at once (the help or the version answered, or a bad command line), or -1.
int readNames(int argc, char** argv, const Synopsis& synopsis, std::vector<std::string>& names);

}  // namespace tool
