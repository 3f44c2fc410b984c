// Which frames a capture of the window shows, allowing what an unsynchronised
// monitor shows: frames torn anywhere, even in the middle of a row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShownFrames {
  // The frames being drawn when the capture's top and bottom rows were read.
  uint32_t top = 0, bottom = 0;
  // Pixels that neither frame of their row's pair shows there.
  long wrongPixels = -1;
  // Rows of display memory whose last byte shows what the drawing left there
  // between its two writes of that byte in a frame.
  int rowsMidDraw = 0;
};

// Each capture: 640 x 480 pixels of 0xRRGGBB, as the monitor composes mode 13h.
// The zoom of `base` runs on the simulated PC up to frame `lastFrame`.
//
// The window copies display memory from the top down while the program draws
// into it from the top down, each at its own pace. So each pixel of a row of a
// capture shows the frame being drawn when the row was read or the frame before
// it, and a row read later shows the same frame or a later one; a drawing held up
// between two render rows leaves an in-between value at the end of a row. The
// match is the sequence of frames that leaves the fewest pixels unexplained.
std::vector<ShownFrames> findShownFrames(const std::string& base,
                                         const std::vector<std::vector<uint32_t>>& captures,
                                         uint32_t lastFrame);
