/*
 * Scales the monitor's picture to the output size by taking one source pixel for each output
 * pixel. Pixels stay register numbers throughout, with the palette converted beside them, so no
 * colours are blended. rgbOfFrame looks those numbers up afterwards, for outputs that need plain
 * RGB.
 */
#include "tools/record/frame_picture.h"

namespace record {

FramePicture framePicture(const pc::GraphicsPicture& picture, const FrameSize& size) {
  FramePicture frame;
  frame.width = size.width();
  frame.height = size.height();
  for (int i = 0; i < 256; ++i) {
    frame.palette[i * 3] = pc::eightBitLevel(picture.colours[i].red);
    frame.palette[i * 3 + 1] = pc::eightBitLevel(picture.colours[i].green);
    frame.palette[i * 3 + 2] = pc::eightBitLevel(picture.colours[i].blue);
  }
  const int sourceWidth = pc::GraphicsPicture::kWidth,
            sourceHeight = pc::GraphicsPicture::kScanLines;
  std::vector<int> columns(static_cast<size_t>(frame.width));
  // The pixel's centre, (x + 0.5) * sourceWidth / width, in whole numbers: from 320 to 640 wide, x
  // = 3 gives 7 * 320 / 1280 = 1.
  for (int x = 0; x < frame.width; ++x) columns[x] = (2 * x + 1) * sourceWidth / (2 * frame.width);
  // The rows the scan lines are looked up for, each shown `repeat` times.
  constexpr int kClipRows = 480;
  // At height 960 this is 2, so output rows 0 and 1 share a scan line; 720 is no multiple of 480
  // and gives 1.
  const int repeat =
      size.fourByThree && frame.height % kClipRows == 0 ? frame.height / kClipRows : 1;
  const int rows = frame.height / repeat;
  frame.pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
  uint8_t* out = frame.pixels.data();
  for (int y = 0; y < frame.height; ++y) {
    int line = (2 * (y / repeat) + 1) * sourceHeight / (2 * rows);
    const uint8_t* in = picture.pixels.data() + static_cast<size_t>(line) * sourceWidth;
    for (int x = 0; x < frame.width; ++x) *out++ = in[columns[x]];
  }
  return frame;
}

std::vector<uint8_t> rgbOfFrame(const FramePicture& frame) {
  std::vector<uint8_t> rgb(frame.pixels.size() * 3);
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    const uint8_t* colour = &frame.palette[frame.pixels[i] * 3u];
    rgb[i * 3] = colour[0];
    rgb[i * 3 + 1] = colour[1];
    rgb[i * 3 + 2] = colour[2];
  }
  return rgb;
}

}  // namespace record
