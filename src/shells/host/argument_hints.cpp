#include "shells/host/argument_hints.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "shells/host/shown_name.h"

namespace host {

namespace {

// ".vga" or ".pal", in any case, at the end of `name`: "picture" or "palette".
const char* assetKind(const std::string& name) {
  if (name.size() < 4) return nullptr;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".vga") return "picture";
  if (extension == ".pal") return "palette";
  return nullptr;
}

}  // namespace

std::string baseNameHint(const char* tool, const std::vector<std::string>& programArguments) {
  if (programArguments.empty()) return {};
  const std::string& argument = programArguments[0];
  const char* kind = assetKind(argument);
  struct stat status {};
  if (kind == nullptr || argument.size() == 4 || ::stat(argument.c_str(), &status) != 0 ||
      !S_ISREG(status.st_mode))
    return {};
  std::string base = argument.substr(0, argument.size() - 4);
  const std::string start =
      std::string(tool) + ": hint: " + shellWord(argument) + " is the " + kind + " file; ";
  // The program adds the endings in small letters: BASE.VGA is reached only
  // under another name on a file system that tells the cases apart.
  struct stat picture {};
  if (::stat((base + ".vga").c_str(), &picture) != 0)
    return start + "the program adds .vga and .pal itself, in small letters: name the files " +
           shellWord(base + ".vga") + " and " + shellWord(base + ".pal") + ", then type " +
           shellWord(base) + "\n";
  return start + "the program adds .vga and .pal itself: type " + shellWord(base) + "\n";
}

std::string shellWord(const std::string& word) {
  // A newline or another control character: as a shell reads it back, $'...'.
  if (std::any_of(word.begin(), word.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return shownName(word);
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-+./:,@%=") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace host
