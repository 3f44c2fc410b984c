// A headless run of the program on the simulated PC that presses the keys a
// viewer would: Space once the intro is written (released when graphics mode is
// on), Esc right after the last frame wanted (released once the program is back
// in text mode). Everything runs on the calling thread, unthrottled, so the frames
// seen are exactly the frames drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct ZoomSession {
  // Frames to hand to onFrame: frame n is the picture on show right after the
  // n-th frame's view step; frame 0 is the picture right after the zoom start.
  std::set<uint32_t> frames;
  // A run of frames handed to onFrame as well: rangeFirst..rangeLast, none when
  // rangeFirst > rangeLast.
  uint32_t rangeFirst = 1, rangeLast = 0;
  std::function<void(uint32_t frame)> onFrame;
  // Where the program's standard output goes.
  int standardOutput = 1;

  // Frames drawn in the run, and whether the zoom started at all.
  uint32_t framesDrawn = 0;
  bool zoomStarted = false;

  // Runs the program with these arguments on a freshly powered-on machine and
  // returns its exit status.
  int run(const std::vector<std::string>& arguments);
};

// The display memory offset that every frame writes last.
inline constexpr uint16_t kLastFrameOffset = 34879;
