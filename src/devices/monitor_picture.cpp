/*
 * Turns a graphics or text picture into 32-bit pixels for a monitor image. Both composers walk the
 * output rows, let scanLineOf pick one of 400 source lines, and write whole rows of kWidth pixels
 * into the caller's buffer.
 */
#include "monitor_picture.h"

#include "text_font.h"

namespace monitor {
namespace {

constexpr int kScanLines = 400;

// Packs red, green and blue from the high byte down, with the top byte zero.
uint32_t rgb(const pc::Colour& colour) {
  return static_cast<uint32_t>(pc::eightBitLevel(colour.red)) << 16 |
         static_cast<uint32_t>(pc::eightBitLevel(colour.green)) << 8 |
         pc::eightBitLevel(colour.blue);
}

int scanLineOf(int y) { return y * kScanLines / kHeight; }

}  // namespace

void composeGraphics(const pc::GraphicsPicture& picture, uint32_t* pixels) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = rgb(picture.colours[i]);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* line = &picture.pixels[scanLineOf(y) * pc::GraphicsPicture::kWidth];
    uint32_t* out = pixels + y * kWidth;
    // Each source pixel is shown twice across, hence x / 2.
    for (int x = 0; x < kWidth; ++x) out[x] = colours[line[x / 2]];
  }
}

void composeText(const pc::TextPicture& text, const pc::Colour& ink, const pc::Colour& paper,
                 bool cursorShown, uint32_t* pixels) {
  const uint32_t on = rgb(ink), off = rgb(paper);
  for (int y = 0; y < kHeight; ++y) {
    int line = scanLineOf(y);
    int row = line / 16, glyphLine = line % 16;
    uint32_t* out = pixels + y * kWidth;
    for (int column = 0; column < pc::TextPicture::kColumns; ++column) {
      uint8_t bits = kTextFont[text.characters[row][column]][glyphLine];
      // The cursor: the cell's bottom two scan lines but one, as the BIOS sets it.
      if (cursorShown && row == text.cursorRow && column == text.cursorColumn &&
          (glyphLine == 13 || glyphLine == 14))
        bits = 0xFF;
      // The glyph's highest bit is its leftmost pixel; shifting left brings each next one to the
      // tested position.
      for (int bit = 0; bit < 8; ++bit) out[column * 8 + bit] = (bits << bit) & 0x80 ? on : off;
    }
  }
}

}  // namespace monitor
