/*
 * Turns a picture of either mode into 640 x 480 pixels, keeping no state between calls. Both
 * composers walk the output rows, take each row's scan line from scanLineOf and write colours that
 * rgbOf has packed beforehand. The caller's array must hold kWidth * kHeight pixels.
 */
#include "shells/devices/monitor_picture.h"

#include "text_font.h"  // by include path: made by the build

namespace monitor {
namespace {

int scanLineOf(int y) { return y * kScanLines / kHeight; }

}  // namespace

uint32_t rgbOf(const pc::Colour& colour) {
  return static_cast<uint32_t>(pc::eightBitLevel(colour.red)) << 16 |
         static_cast<uint32_t>(pc::eightBitLevel(colour.green)) << 8 |
         pc::eightBitLevel(colour.blue);
}

uint8_t cellBits(const pc::TextPicture& text, int row, int column, int glyphLine,
                 bool cursorShown) {
  // The cursor: the cell's bottom two scan lines but one, as the BIOS sets it.
  if (cursorShown && row == text.cursorRow && column == text.cursorColumn &&
      (glyphLine == 13 || glyphLine == 14))
    return 0xFF;
  return kTextFont[text.characters[row][column]][glyphLine];
}

void composeGraphics(const pc::GraphicsPicture& picture, uint32_t* pixels) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = rgbOf(picture.colours[i]);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* line = &picture.pixels[scanLineOf(y) * pc::GraphicsPicture::kWidth];
    uint32_t* out = pixels + y * kWidth;
    for (int x = 0; x < kWidth; ++x) out[x] = colours[line[x / 2]];
  }
}

void composeText(const pc::TextPicture& text, const pc::Colour& ink, const pc::Colour& paper,
                 bool cursorShown, uint32_t* pixels) {
  const uint32_t on = rgbOf(ink), off = rgbOf(paper);
  for (int y = 0; y < kHeight; ++y) {
    int line = scanLineOf(y);
    int row = line / 16, glyphLine = line % 16;
    uint32_t* out = pixels + y * kWidth;
    for (int column = 0; column < pc::TextPicture::kColumns; ++column) {
      uint8_t bits = cellBits(text, row, column, glyphLine, cursorShown);
      for (int bit = 0; bit < 8; ++bit) out[column * 8 + bit] = (bits << bit) & 0x80 ? on : off;
    }
  }
}

}  // namespace monitor
