// What the module and the page's script share in the module's memory, and the
// text that tells the script where each of it is. The script reads that text
// once (vistador_page_interface) and knows no offset or size of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frontend/screen_tracker.h"

namespace page {

// The run's arguments, NUL-separated, written by the script before a run.
inline constexpr int kTextBufferBytes = 4096;

// What one drawing gives the script, read from the module's memory in one go:
// the canvas's RGBA pixels and the runs of rows that changed, top to bottom.
struct Drawing {
  uint32_t pixels;  // the address of the canvas's top left pixel
  int32_t width, height;
  int32_t runs;  // 0: nothing changed
  int32_t firstRow[frontend::Changes::kMost];
  int32_t rowCount[frontend::Changes::kMost];
};

// The script finds each field at its offsetof and reads it as one little-endian
// 32-bit word (the lists word after word), so the fields must be just that.
static_assert(std::is_standard_layout_v<Drawing>, "offsetof names a field's place");
static_assert(sizeof Drawing::pixels == 4 && sizeof Drawing::width == 4 &&
              sizeof Drawing::height == 4 && sizeof Drawing::runs == 4);
static_assert(std::is_same_v<decltype(Drawing::firstRow), int32_t[frontend::Changes::kMost]> &&
              std::is_same_v<decltype(Drawing::rowCount), int32_t[frontend::Changes::kMost]>);

// What the monitor on the GPU takes to draw the picture itself, each a whole
// 32-bit word: `changed` 0 when nothing changed since the last call; then the
// mode, the colours as 256 x RGBA bytes, in mode 13h the rows on show (320 bytes
// each) and their scan lines, else the text screen's characters (25 x 80), its
// cursor and the font (256 glyphs of 16 scan lines). Addresses in the module's
// memory.
struct GpuFrame {
  int32_t changed;
  int32_t graphics;
  int32_t scanLinesPerRow;
  int32_t rowsShown;
  uint32_t memory;
  uint32_t colours;
  uint32_t text;
  int32_t cursorColumn, cursorRow, cursorShown;
  uint32_t font;
};
static_assert(std::is_standard_layout_v<GpuFrame> && sizeof(GpuFrame) == 11 * 4);

// The JSON text the script reads once: {"textBufferBytes", "zoomMode",
// "drawing": {"bytes", "runsMost", and each field's offset by its name},
// "gpuFrame": {"bytes", each field's offset}}.
const char* interfaceText();

}  // namespace page
