// Where the monitor's 4:3 picture goes in a window of any size.
#pragma once

namespace monitor {

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// The largest whole multiple of 640 x 480 that fits, centred, so that every
// pixel of the picture is a square of whole pixels. Below 640 x 480, or when the
// window falls short of the next multiple by a sliver (a window manager trims a
// window to the room its panels leave), the largest 4:3 rectangle that fits,
// each of its pixels the nearest one of the picture's. Never stretched: the rest
// of the window is black.
Placement placePicture(int windowWidth, int windowHeight);

}  // namespace monitor
