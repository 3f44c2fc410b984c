// ZoomRows: how a target puts the render rows of one zoom frame into display
// memory.
//
// A render row is 321 samples, written to 321 consecutive offsets from its start:
// sample 0 at the start, samples 1..320 at start + 1 .. start + 320. The renderer
// starts its rows at 65,215 + 320 r (modulo 65,536), so start + 1 is a multiple
// of 64 and samples 1..320 never pass 65,535. Sample k shows entry columns[k] of
// the texture row, the columns being the same for every row of a frame.
//
// Every target supplies
//
//   struct ZoomRows {
//     explicit ZoomRows(const uint8_t (&columns)[kSamplesPerRenderRow]);  // once a frame
//     void draw(uint16_t start, const uint8_t* textureRow) const;           // one row
//   };
//
// where draw writes the row's bytes in order, sample 0 first; bytes that go out
// together as one wider store keep that order in memory. A target with no loop of
// its own takes the plain one, PlainZoomRows (platform/plain_zoom_rows.h).
#pragma once

#include <cstdint>

#include "platform/render_row.h"
#include "target/zoom_rows.h"  // by include path: the target's own
