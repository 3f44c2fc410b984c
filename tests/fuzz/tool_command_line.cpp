#include "tests/fuzz/tool_command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/fuzz_check.h"

namespace fuzz {
namespace {

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.insert(entry.path().filename().string());
  return names;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `name` is a temporary file of the tools' (".TARGET.XXXXXX") rather than
// a name the command line gave, as it is or as a base or prefix of its outputs.
bool leftTemporary(const std::string& name, const std::vector<std::string>& words) {
  const size_t dot = name.rfind('.');
  if (name.size() < 9 || name[0] != '.' || dot != name.size() - 7) return false;
  for (size_t i = dot + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (name == word || name == word + ".vga" || name == word + ".pal") return false;
    const std::string rest = name.substr(std::min(name.size(), word.size() + 1));
    if (name.rfind(word + "-", 0) == 0 && rest.size() > 4 &&
        rest.compare(rest.size() - 4, 4, ".png") == 0 &&
        rest.find_first_not_of("0123456789") == rest.size() - 4)
      return false;
  }
  return true;
}

}  // namespace

void quietTool(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0) return;
  static std::vector<char*> words;
  words.assign(*argv, *argv + *argc);
  static char quiet[] = "-close_fd_mask=3";
  words.push_back(quiet);
  words.push_back(nullptr);
  *argv = words.data();
  ++*argc;
}

bool commandLine(const uint8_t* data, size_t size, const char* program, uint32_t largestNumber,
                 std::vector<std::string>& words) {
  words = {program};
  std::string word;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0) {
      word += static_cast<char>(data[i]);
      continue;
    }
    // A '/' or "..", which as --out is the folder above, names what is outside.
    if (word.find('/') != std::string::npos || word == "..") return false;
    // A pattern of a hidden name (--out .%d.aaaaaa) makes names that read as
    // temporaries.
    if (word[0] == '.' && word.find('%') != std::string::npos) return false;
    // A number of frames, a scale or jobs: kept small.
    if (!word.empty() && word.size() <= 12 &&
        word.find_first_not_of("0123456789") == std::string::npos &&
        std::stoull(word) > largestNumber)
      return false;
    words.push_back(word);
    word.clear();
  }
  return words.size() <= 17;
}

void runTool(int (*run)(int, char**), const std::vector<std::string>& words,
             const std::map<std::string, std::string>& files, const std::set<int>& statuses) {
  static const std::string outside = scratchFolder(), folder = outside + "/run";
  static const bool folderMade = std::filesystem::create_directory(folder);
  (void)folderMade;
  // The folder as the run finds it: exactly the files it may name.
  std::error_code ignored;
  for (const std::string& name : namesIn(folder))
    if (!files.count(name)) std::filesystem::remove_all(folder + "/" + name, ignored);
  for (const auto& [name, contents] : files)
    if (contentsOf(folder + "/" + name) != contents)
      writeFile(folder + "/" + name, reinterpret_cast<const uint8_t*>(contents.data()),
                contents.size());
  const std::set<std::string> besideBefore = namesIn(outside);

  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  // In the run's folder for the run alone: libFuzzer's own paths are relative to
  // where it started.
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(here >= 0 && ::chdir(folder.c_str()) == 0, folder);
  const int status = run(static_cast<int>(copies.size()), argv.data());
  FUZZ_CHECK(::fchdir(here) == 0 && ::close(here) == 0, folder);

  std::string line;
  for (const std::string& word : words) line += "[" + word + "] ";
  FUZZ_CHECK(statuses.count(status) != 0, "status " + std::to_string(status) + " for " + line);
  for (const std::string& name : namesIn(folder)) {
    FUZZ_CHECK(!leftTemporary(name, words), "left " + name + " after " + line);
    struct stat made {};
    FUZZ_CHECK(::lstat((folder + "/" + name).c_str(), &made) == 0 && S_ISREG(made.st_mode),
               "made " + name + ", not a regular file, after " + line);
  }
  FUZZ_CHECK(namesIn(outside) == besideBefore, "wrote beside the run's folder after " + line);
}

}  // namespace fuzz
