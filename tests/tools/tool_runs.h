// The tools as a script runs them, and the files they leave.
#pragma once

#include <png.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/support.h"

namespace tools {

struct Run {
  int status;          // the exit status; -1 when it did not start or died of a signal
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the program with these arguments, standard output and error captured.
Run run(const std::string& program, const std::vector<std::string>& arguments);

std::string contents(const std::string& path);
// The names in a folder.
std::set<std::string> listing(const std::string& folder);

// An RGB PNG as 8-bit RGB, three bytes a pixel; empty when it cannot be read.
std::vector<uint8_t> readRgbPng(const std::string& path, png_uint_32& width, png_uint_32& height);

}  // namespace tools
