// The window's own options: how big it opens, full screen or not, how the picture
// is scaled. They come first on the command line and end at `--`; what follows is
// the program's. A command line without them is the program's from its first
// argument, so every base name reaches the program as it was typed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/picture_placement.h"

struct WindowOptions {
  bool fullscreen = false;
  // --sharp or --fill; none: sharp in a window, fill in full screen.
  std::optional<frontend::Scaling> scaling;
  // --scale N: the window N times 640 x 480; --size WxH: that many pixels. Neither:
  // twice 640 x 480 where the desktop has room, else once.
  int scale = 0;
  int width = 0, height = 0;

  // How the picture is scaled, full screen or not.
  frontend::Scaling scalingFor(bool fullscreenNow) const {
    return scaling.value_or(fullscreenNow ? frontend::Scaling::kFill : frontend::Scaling::kSharp);
  }
};

// The window's size on a display whose usable area (the screen less its panels)
// is usableWidth x usableHeight (0 x 0: not known): the size asked for, never
// larger than that area; a --scale that does not fit is the largest whole
// multiple of 640 x 480 that does (or the largest 4:3 size below 640 x 480), a
// --size each side cut to it. `note` says so, for standard error, when the size
// asked for was not the one given; the default (twice 640 x 480 where there is
// room, else once) is never said.
struct WindowSize {
  int width = 0, height = 0;
  std::string note;
};
WindowSize windowSizeFor(const WindowOptions& options, int usableWidth, int usableHeight);

struct WindowCommandLine {
  WindowOptions options;
  std::vector<std::string> programArguments;
  bool optionsRead = false;  // the window's options came first, up to --
  std::string error;         // a bad window option, as one line; empty when all is well
  // --help (-h) or --version: answered instead of a run.
  enum class Answer { none, help, version } answer = Answer::none;
};

// Splits the arguments after the command's name. The window's options are read
// when the first argument starts with '-' and a `--` comes after it (or is it),
// by getopt_long's rules, as the tools read theirs: abbreviated (--full),
// --scale 2 or --scale=2, --help (-h) and --version among them. Else every
// argument is the program's, as typed; -h, --help and --version alone are
// answered.
WindowCommandLine splitCommandLine(const std::vector<std::string>& arguments);

// For a run that ended without finding its files: when the program took a word
// that starts with '-' as its base name (`--` left out), the line that says how
// to write the command (for one of the window's options, whole or abbreviated)
// or which the window's options are; empty otherwise.
std::string windowOptionHint(const WindowCommandLine& line);
