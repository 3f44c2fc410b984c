// The simulated PC's ZoomRows: a render row goes into display memory as its
// sample 0, one byte, and then samples 1..320 as one run of 40 aligned words of
// eight bytes, each word stored at once, the words in order, so that a monitor
// on another thread sees a frame torn at a row and never within a word. The run
// counts as 320 writes for the processor's clock and the watched offsets.
#pragma once

#include <cstdint>

#include "platform/render_row.h"

namespace pc_target {
void drawZoomRow(const uint8_t* columns, uint16_t start, const uint8_t* textureRow);
}

class ZoomRows {
 public:
  explicit ZoomRows(const uint8_t (&columns)[kSamplesPerRenderRow]) : columns_(columns) {}
  void draw(uint16_t start, const uint8_t* textureRow) const {
    pc_target::drawZoomRow(columns_, start, textureRow);
  }

 private:
  const uint8_t* columns_;
};
