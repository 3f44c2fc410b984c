// The files a recording writes, all checked before the program runs, so that a
// run never ends in a file it cannot write.
#pragma once

#include <cstdint>
#include <string>

#include "tools/record/record_options.h"

// The PNG file of one frame: PREFIX-N.png.
std::string framePngPath(const std::string& prefix, uint32_t frame);

// Whether every file the run will write can be written there (see
// output::checkTarget and checkFolder); otherwise false, with one line why.
bool checkRecordTargets(const RecordOptions& options, std::string& error);
