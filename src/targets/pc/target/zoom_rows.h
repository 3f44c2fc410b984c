// The simulated PC's ZoomRows: a render row goes into display memory as its
// sample 0, one byte, and then samples 1..320 as one run of 40 aligned words of
// eight bytes, each word stored at once, the words in order. The run counts as
// 320 writes for the processor's clock and the watched offset.
//
// Samples 1..320 fall into 40 groups of eight. A group's texture columns lie at
// most 12 past its first one (a step of u is at most 65,535 / 320 = 204, 1.6
// texels), so once a frame each group gets its first column and the offsets of
// its eight from there; a row is then one 16-byte load and one byte shuffle a
// group where the processor has SSSE3 (chosen at run time), else eight table
// reads.
#pragma once

#include <cstdint>

#include "platform/render_row.h"

namespace pc::zoom {

inline constexpr int kRunGroups = 40;

struct ZoomRowPlan {
  const uint8_t* columns;
  bool groupsFit;  // every group's columns within 16 of its first: the shuffle can take it
  uint8_t groupStart[kRunGroups];
  alignas(16) uint8_t groupOffsets[kRunGroups][16];
};

void planZoomRows(const uint8_t* columns, ZoomRowPlan& plan);
void drawZoomRow(const ZoomRowPlan& plan, uint16_t start, const uint8_t* textureRow);

// How the runs are made: by the byte shuffle or by table reads. The machine picks
// the shuffle where the processor has it; tests may choose.
enum class ZoomRunCode : uint8_t { tableReads, byteShuffle };
extern ZoomRunCode zoomRunCode;
bool byteShuffleAvailable();

}  // namespace pc::zoom

class ZoomRows {
 public:
  explicit ZoomRows(const uint8_t (&columns)[kSamplesPerRenderRow]) {
    pc::zoom::planZoomRows(columns, plan_);
  }
  void draw(uint16_t start, const uint8_t* textureRow) const {
    pc::zoom::drawZoomRow(plan_, start, textureRow);
  }

 private:
  pc::zoom::ZoomRowPlan plan_;
};
