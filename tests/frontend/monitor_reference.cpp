#include "tests/frontend/monitor_reference.h"

#include "text_font.h"  // by include path: made by the build

namespace test {
namespace {

constexpr int kScanLines = 400;
constexpr int kCursorLines[] = {13, 14};

int scanLineOf(int y) { return y * kScanLines / kMonitorHeight; }

}  // namespace

uint32_t dacRgb(const pc::Colour& colour) {
  auto level = [](uint8_t six) { return static_cast<uint32_t>(six << 2 | six >> 4); };
  return level(colour.red) << 16 | level(colour.green) << 8 | level(colour.blue);
}

std::vector<uint32_t> monitorPicture(const pc::GraphicsPicture& picture) {
  std::vector<uint32_t> pixels(kMonitorWidth * kMonitorHeight);
  for (int y = 0; y < kMonitorHeight; ++y)
    for (int x = 0; x < kMonitorWidth; ++x) {
      uint8_t pixel = picture.pixels[scanLineOf(y) * pc::GraphicsPicture::kWidth + x / 2];
      pixels[y * kMonitorWidth + x] = dacRgb(picture.colours[pixel]);
    }
  return pixels;
}

// The glyphs are the font table's own: the font is data the program's port ships,
// not a rule of the composer's, so both read the one table.
std::vector<uint32_t> monitorPicture(const pc::TextPicture& text, const pc::Colour& ink,
                                     const pc::Colour& paper, bool cursorShown) {
  std::vector<uint32_t> pixels(kMonitorWidth * kMonitorHeight);
  for (int y = 0; y < kMonitorHeight; ++y)
    for (int x = 0; x < kMonitorWidth; ++x) {
      const int line = scanLineOf(y), row = line / 16, glyphLine = line % 16, column = x / 8;
      bool lit = kTextFont[text.characters[row][column]][glyphLine] >> (7 - x % 8) & 1;
      if (cursorShown && row == text.cursorRow && column == text.cursorColumn)
        for (int cursorLine : kCursorLines) lit = lit || glyphLine == cursorLine;
      pixels[y * kMonitorWidth + x] = dacRgb(lit ? ink : paper);
    }
  return pixels;
}

}  // namespace test
