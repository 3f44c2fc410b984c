// renderFrame: the tiled picture through the view window, straight into the
// memory on show (no retrace wait, no second buffer).
//
// Texture coordinates are 16-bit words: bits 0-6 a fraction of a texel, bits 7-13
// the texel number, bits 14-15 unused, so a word holds four repeats of the picture
// and the wrap at 65,536 keeps the tiling seamless.
//
// Each render row starts one byte before its screen row, so sample 0 of render
// row r lands on the last byte of screen row r - 2 and samples 1..319 fill screen
// row r - 1. 110 render rows of 321 samples cover the 100 rows on show and run on
// past them; the first render row lands at the top of the 64 KiB window, unseen.
//
// Every render row starts at the window's left edge and steps u by the same du,
// so the texture column of sample k is the same in every row of a frame: the
// columns are worked out once, and each row only picks its texture row.
#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "display/zoom_frame.h"
#include "platform/zoom_rows.h"

namespace {
uint8_t frameColumns[kSamplesPerRenderRow];
}  // namespace

void renderFrame() {
  const ViewWindowState& w = ViewWindow;
  // The only divisions of a frame; the loops add and never multiply.
  auto du = static_cast<uint16_t>(static_cast<uint16_t>(w.x1 - w.x0) / 320);
  auto dv = static_cast<uint16_t>(static_cast<uint16_t>(w.y1 - w.y0) / 200);

  uint16_t u = w.x0;
  for (uint8_t& column : frameColumns) {
    column = static_cast<uint8_t>((u & 0x3FFF) >> 7);
    u = static_cast<uint16_t>(u + du);
  }

  const ZoomRows rows(frameColumns);
  uint16_t p = kFirstRowStart;
  uint16_t v = w.y0;
  for (uint16_t r = 0; r < kRenderRows; ++r) {
    rows.draw(p, &TextureBuffer[v & 0x3F80]);
    v = static_cast<uint16_t>(v + dv);
    p = static_cast<uint16_t>(p + kRowStep);
  }
}
