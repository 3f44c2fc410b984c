// A frame as the recorder writes it out: colour-register numbers at the size
// asked for, and the 256 colour registers as 8-bit colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/pc.h"

namespace record {

struct FrameSize {
  int scale = 1;             // each pixel this many times as wide and as tall
  bool fourByThree = false;  // as a 4:3 monitor shows it: 320 x 240 for each scale step
  int width() const { return pc::GraphicsPicture::kWidth * scale; }
  int height() const { return (fourByThree ? 240 : pc::GraphicsPicture::kScanLines) * scale; }
};

struct FramePicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;         // width * height colour-register numbers
  std::array<uint8_t, 768> palette{};  // register v: red, green, blue at 3v
};

// The monitor's picture at that size, each output pixel the scan-line pixel
// under its centre, so every colour stays a colour register. One size is one
// picture, whatever the output: a 4:3 picture of 640 x 480 or a multiple of it
// is the 640 x 480 picture with each pixel a square, as a clip's frames are
// (where every chroma sample covers pixels of one colour).
FramePicture framePicture(const pc::GraphicsPicture& picture, const FrameSize& size);

// The same as 8-bit RGB, three bytes a pixel.
std::vector<uint8_t> rgbOfFrame(const FramePicture& frame);

}  // namespace record
