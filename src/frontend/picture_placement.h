// Where the monitor's 4:3 picture goes in a window of any size.
#pragma once

namespace frontend {

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// How the picture is scaled to the room it has. Never stretched: it keeps 4:3,
// centred, and the rest of the window is black.
enum class Scaling {
  // The largest whole multiple of 640 x 480 that fits, so that every pixel of the
  // picture is a square of whole pixels. Below 640 x 480, or when the window falls
  // short of the next multiple by a sliver (a window manager trims a window to
  // the room its panels leave), as kFill.
  kSharp,
  // The largest 4:3 rectangle that fits, each of its pixels the nearest one of
  // the picture's.
  kFill,
};

Placement placePicture(int windowWidth, int windowHeight, Scaling scaling = Scaling::kSharp);

}  // namespace frontend
