// PlainZoomRows: the plain loop for the render rows of a frame, through
// VideoMemory, for targets with no loop of their own (platform/zoom_rows.h).
//
// Samples 1..320 go out as one run of writes, eight to a step of the loop, each
// write one table read, one texture read and one store.
#pragma once

#include <cstdint>

#include "platform/render_row.h"
#include "platform/video_memory.h"

class PlainZoomRows {
 public:
  explicit PlainZoomRows(const uint8_t (&columns)[kSamplesPerRenderRow]) : columns_(columns) {}

  void draw(uint16_t start, const uint8_t* textureRow) const {
    VideoMemory[start] = textureRow[columns_[0]];
    auto run = VideoMemory.run(static_cast<uint16_t>(start + 1));
    const uint8_t* column = columns_ + 1;
    for (uint16_t step = 0; step < 40; ++step) {
      run[0] = textureRow[column[0]];
      run[1] = textureRow[column[1]];
      run[2] = textureRow[column[2]];
      run[3] = textureRow[column[3]];
      run[4] = textureRow[column[4]];
      run[5] = textureRow[column[5]];
      run[6] = textureRow[column[6]];
      run[7] = textureRow[column[7]];
      run += 8;
      column += 8;
    }
  }

 private:
  const uint8_t* columns_;
};
