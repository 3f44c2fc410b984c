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
#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "platform/video_memory.h"

namespace {
constexpr uint16_t kRenderRows = 110;
constexpr uint16_t kSamplesPerRow = 321;
constexpr uint16_t kFirstRowStart = 65216;  // -320 modulo 65,536
}  // namespace

void renderFrame() {
  const ViewWindowState& w = ViewWindow;
  // The only divisions of a frame; the loops add and never multiply.
  auto du = static_cast<uint16_t>(static_cast<uint16_t>(w.x1 - w.x0) / 320);
  auto dv = static_cast<uint16_t>(static_cast<uint16_t>(w.y1 - w.y0) / 200);

  uint16_t p = kFirstRowStart;
  uint16_t a = 0;
  for (uint16_t r = 0; r < kRenderRows; ++r) {
    --p;
    auto rowBase = static_cast<uint16_t>(static_cast<uint16_t>(w.y0 + a) & 0x3F80);
    a = static_cast<uint16_t>(a + dv);
    uint16_t u = w.x0;
    for (uint16_t k = 0; k < kSamplesPerRow; ++k) {
      VideoMemory[p] = TextureBuffer[rowBase + ((u & 0x3FFF) >> 7)];
      u = static_cast<uint16_t>(u + du);
      ++p;
    }
  }
}
