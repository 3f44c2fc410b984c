// A folder of the tool's own for the temporary files a library writes under
// names it picks itself (the image library's pixel cache on disk).
#pragma once

#include <string>

namespace tool {

// Makes the folder in the system's temporary folder ($TMPDIR, else /tmp), for
// this process alone (mode 0700), named after `tool`. It goes, with everything
// in it, however the process ends short of SIGKILL: on return from main or
// exit(), on a stop signal (see tool_process.h) and with removeTemporaryFiles().
// Returns its path; empty, with why in one line, when it cannot be made.
std::string makePrivateFolder(const char* tool, std::string& error);

}  // namespace tool
