// An animated GIF made in memory, frame by frame on the calling thread: the
// bytes that the recorder's GifAnimation writes to its file with one job (and
// so with any number), with neither files nor giflib. The page's module makes
// its GIF with it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/record/frame_picture.h"

namespace record {

class GifInMemory {
 public:
  // Starts a looping animation of width x height, dropping any before.
  void open(int width, int height);
  // Adds a frame of colour-register numbers shown for `delay` centiseconds.
  void add(FramePicture frame, int delay);
  // Ends the animation: its bytes, the trailer last. Empty without a frame.
  const std::vector<uint8_t>& finish();

  uint64_t framesAdded() const { return frames_; }

 private:
  std::vector<uint8_t> bytes_;
  int width_ = 0, height_ = 0;
  uint64_t frames_ = 0;
  bool finished_ = false;
  FramePicture previous_;
  std::array<uint8_t, 768> globalPalette_{};
};

}  // namespace record
