// Animated GIF files through giflib, written frame by frame as they are drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_picture.h"

// The delay of frame `index` (0 for the first) in centiseconds, GIF's unit, for
// an animation of `framesPerSecond`: each frame ends at its exact time rounded,
// so at 35 frames a second the delays run 3, 3, 3, 2, 3, 3, 3 and every 7 frames
// take exactly 20 centiseconds.
int frameDelay(uint64_t index, double framesPerSecond);

class GifAnimation {
 public:
  GifAnimation() = default;
  ~GifAnimation();  // an animation not finished is removed
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Starts a looping animation of width x height in a temporary file beside `path`.
  bool open(const std::string& path, int width, int height, std::string& error);
  // Adds a frame of colour-register numbers shown for `delay` centiseconds. Only
  // the rectangle that differs from the frame before is stored; a frame whose
  // registers differ from the first frame's carries its own colour table.
  bool add(const FramePicture& frame, int delay, std::string& error);
  // Ends the file and puts it in place of `path`.
  bool finish(std::string& error);
  // Removes the unfinished file.
  void abandon();

  uint64_t framesAdded() const { return frames_; }

 private:
  bool failed(std::string& error, int code);

  struct GifFileType* gif_ = nullptr;
  std::string path_, temporary_;
  int width_ = 0, height_ = 0;
  uint64_t frames_ = 0;
  std::vector<uint8_t> previous_;
  std::array<uint8_t, 768> globalPalette_{}, previousPalette_{};
};
