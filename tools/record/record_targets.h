// The files a recording writes, all checked before the program runs, so that a
// run never ends in a file it cannot write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/record/record_options.h"

// The PNG file of one frame: PREFIX-N.png.
std::string framePngPath(const std::string& prefix, uint32_t frame);

// The frame whose PNG file is called `name` in the folder of PREFIX: for the
// name "p-12.png" and a PREFIX whose last part is "p", 12.
std::optional<uint32_t> frameOfPngName(const std::string& name, const std::string& prefix);

// Whether two outputs of the run would be the same file (the GIF named as one of
// the frames' PNG files); then true, with the problem in `problem`.
bool outputsShareAName(const RecordOptions& options, std::string& problem);

// Whether every file the run will write can be written there (see
// output::checkTarget and checkFolder); otherwise false, with one line why.
// PREFIX's folder is looked through once for the frames' names, so the check
// costs the same however many frames are asked for.
bool checkRecordTargets(const RecordOptions& options, std::string& error);
