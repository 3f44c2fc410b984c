// Hints on standard error for command lines that the program takes otherwise than
// the user meant. The program adds ".vga" and ".pal" to its argument itself, so an
// argument typed with either (as a shell completes a file's name) names files
// that are not there. The hints never change what the program writes or its
// status.
#pragma once

#include <string>
#include <vector>

namespace host {

// For a run that ended without finding its files (the keyboard never hooked):
// when the program's first argument names an existing picture or palette file,
// BASE.vga or BASE.pal, the line that says to type BASE instead (and to name the
// files BASE.vga and BASE.pal first, when they end in capitals: the program
// adds its endings in small letters), begun with `tool`'s name; empty otherwise.
std::string baseNameHint(const char* tool, const std::vector<std::string>& programArguments);

// `word` as a POSIX shell reads it back: as it is when it holds nothing the
// shell would take apart, else in single quotes, or as $'...' when it holds a
// control character (a newline would break the line it is shown on).
std::string shellWord(const std::string& word);

}  // namespace host
