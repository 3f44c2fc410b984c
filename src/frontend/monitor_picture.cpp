#include "frontend/monitor_picture.h"

#include "text_font.h"  // by include path: made by the build

namespace frontend {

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

}  // namespace frontend
