// What the fuzz targets share: a check that stops the run with the input saved,
// standard output in memory, and a folder of their own for asset files.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/captured_output.h"

// Fails the input: libFuzzer saves it as a crash and reports it.
#define FUZZ_CHECK(condition, detail)                                       \
  do {                                                                      \
    if (!(condition)) fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (0)

namespace fuzz {

[[noreturn]] void fail(const char* file, int line, const char* condition,
                       const std::string& detail);

// Standard output of the program, into memory, emptied before every run.
using Output = test::CapturedOutput;

// A temporary folder for the whole fuzzing process, removed at its exit.
const std::string& scratchFolder();

// Writes `bytes` to `path`, replacing it; false when it cannot.
bool writeFile(const std::string& path, const uint8_t* bytes, size_t count);

}  // namespace fuzz
