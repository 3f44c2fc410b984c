// The tools' command lines, read by getopt_long's rules, so that they take what
// users of other command-line tools type.
#pragma once

#include <string>
#include <vector>

#include "shells/host/option_reading.h"
#include "tools/common/tool_process.h"

namespace tool {

using host::CommandWord;
using host::OptionSpec;
using host::readCommandLine;

// For the small tools, which take names only, besides --help (-h) and
// --version: the names, in order, into `names`. Returns the status to exit with
// at once (the help or the version answered, or a bad command line), or -1.
int readNames(int argc, char** argv, const Synopsis& synopsis, std::vector<std::string>& names);

}  // namespace tool
