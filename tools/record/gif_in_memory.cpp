/*
 * Builds a GIF in one byte vector: open resets the state, the first add writes the screen from its
 * frame's palette, later ones are stored against the frame kept before, and finish adds the
 * trailer once, after which add does nothing until the next open.
 */
#include "tools/record/gif_in_memory.h"

#include <utility>

#include "tools/record/gif_container.h"
#include "tools/record/gif_frame.h"

namespace record {

void GifInMemory::open(int width, int height) {
  bytes_.clear();
  width_ = width;
  height_ = height;
  frames_ = 0;
  finished_ = false;
  previous_ = FramePicture{};
}

void GifInMemory::add(FramePicture frame, int delay) {
  if (finished_) return;
  if (frames_ == 0) {
    globalPalette_ = frame.palette;
    gif::appendScreen(width_, height_, globalPalette_, bytes_);
  }
  gif::appendDelay(delay, bytes_);
  gif::appendFrameImage(frames_ == 0 ? nullptr : &previous_, frame, globalPalette_, bytes_);
  previous_ = std::move(frame);
  ++frames_;
}

const std::vector<uint8_t>& GifInMemory::finish() {
  if (!finished_ && frames_ > 0) bytes_.push_back(gif::kTrailer);
  finished_ = true;
  return bytes_;
}

}  // namespace record
