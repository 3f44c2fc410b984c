// A frame of the page's clip as the encoder takes it: 4:2:0 YUV, 8 bits, BT.709
// limited range, the colours the recorder's clips are tagged with (its frames of
// 640 x 480, each pixel of the 320 columns two wide, so that each chroma sample
// lies on pixels of one colour across).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/record/frame_picture.h"

namespace page {

// The Y plane, then U, then V, each row as wide as its plane (no padding).
void clipFrameYuv(const record::FramePicture& frame, std::vector<uint8_t>& planes);

}  // namespace page
