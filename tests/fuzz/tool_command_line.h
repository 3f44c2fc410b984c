// What the fuzz targets of the tools' command lines share: any command line made
// from the input, run in a folder of its own with the files it may name, and the
// checks that hold for every run of a tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

// Puts "-close_fd_mask=3" among libFuzzer's flags (unless one is there): the
// tools' own output goes nowhere, libFuzzer's still to its log. For
// LLVMFuzzerInitialize.
void quietTool(int* argc, char*** argv);

// The command line in the input: its words, split at NUL bytes, after the
// program's name. Left out (empty, false) when a word names anything outside
// the run's folder (a '/', ".."), or asks for more work than a fuzzing run should
// take: a number above `largestNumber`, more than 16 words.
bool commandLine(const uint8_t* data, size_t size, const char* program, uint32_t largestNumber,
                 std::vector<std::string>& words);

// Runs `run` on `words` in the run's folder, which holds exactly `files` (name,
// contents) before each run, and checks what every run of a tool must give: one
// of `statuses`, no temporary file left, nothing but regular files made, and
// nothing changed outside the folder.
void runTool(int (*run)(int, char**), const std::vector<std::string>& words,
             const std::map<std::string, std::string>& files, const std::set<int>& statuses);

}  // namespace fuzz
