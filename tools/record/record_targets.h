// The files a recording writes, all checked before the program runs, so that a
// run never ends in a file it cannot write.
#pragma once

#include <string>

#include "tools/record/record_options.h"

namespace record {

// Whether two outputs of the run would be the same file (the GIF named as one of
// the frames' PNG files); then true, with the problem in `problem`.
bool outputsShareAName(const RecordOptions& options, std::string& problem);

// Whether every file the run will write can be written there (see
// tool::checkTarget and checkFolder); otherwise false, with one line why.
// The frames' folder is looked through once for the frames' names, so the check
// costs the same however many frames are asked for.
bool checkRecordTargets(const RecordOptions& options, std::string& error);

}  // namespace record
