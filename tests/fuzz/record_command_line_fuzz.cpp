// vistador-record with any command line: a defined status, no crash, no
// temporary file left, nothing written outside its folder.
//
// The input: the arguments, separated by NUL bytes. The folder holds the sample
// picture and palette (jupiter) and a pair whose picture is cut short (cut).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "tests/fuzz/tool_command_line.h"
#include "tools/record/record_run.h"

namespace {

std::string sample(const char* name) {
  std::ifstream in(std::string(VISTADOR_SOURCE_DIR "/assets/") + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::quietTool(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::map<std::string, std::string> files = {{"jupiter.vga", sample("jupiter.vga")},
                                                           {"jupiter.pal", sample("jupiter.pal")},
                                                           {"cut.vga", std::string(100, '\1')},
                                                           {"cut.pal", sample("jupiter.pal")}};
  // The tool's own statuses; the program's 0, and 100 for the picture cut short.
  static const std::set<int> statuses = {0, 1, 64, 70, 71, 73, 74, 100};
  std::vector<std::string> words;
  // Up to 8: a few frames, a scale of 8 at most, jobs a few.
  if (!fuzz::commandLine(data, size, "vistador-record", 8, words)) return 0;
  fuzz::runTool(record::runRecorder, words, files, statuses);
  return 0;
}
