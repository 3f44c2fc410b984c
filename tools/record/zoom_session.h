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

#include "watcher/phase_watcher.h"

namespace record {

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
  // The PC's time, in seconds, that the session waits for the next frame it needs
  // (and, after the last one, for the program to end) before it gives up and
  // asks the program to quit: a program that hangs never holds the tool for ever.
  // A frame takes 1/35 s.
  double patience = 30;
  // Where the session sees a frame end.
  int32_t frameEndOffset = watch::PhaseWatcher::kFrameEndByte;

  // Frames drawn in the run, whether the program hooked the keyboard (it found
  // its files) and the zoom started at all, and whether the session ran out of
  // patience.
  uint32_t framesDrawn = 0;
  bool hookInstalled = false;
  bool zoomStarted = false;
  bool gaveUp = false;

  // Runs the program with these arguments on a freshly powered-on machine and
  // returns its exit status.
  int run(const std::vector<std::string>& arguments);
};

}  // namespace record
