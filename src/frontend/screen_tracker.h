// The monitor's picture kept in step with the adapter: each look reads what the
// adapter puts out and says which rows of the picture changed since the last
// look, so that a refresh composes and shows only those, and nothing at all when
// nothing changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/pc.h"

namespace frontend {

// Rows first..last - 1 of the picture.
struct Rows {
  int first = 0, last = 0;
  bool empty() const { return first >= last; }
};

// The runs of rows that changed, top to bottom.
struct Changes {
  static constexpr int kMost = 4;
  int count = 0;
  Rows rows[kMost];
  bool empty() const { return count == 0; }
};

class ScreenTracker {
 public:
  ScreenTracker();

  // What the adapter puts out now, on a picture `height` rows tall: the rows that
  // show something else than at the previous look. Every row on the first look,
  // after a change of height and after forget().
  Changes look(int height, bool cursorShown);

  // How a composed pixel is laid out: 0xRRGGBB in a 32-bit word (a window's or
  // texture's XRGB), or the bytes R, G, B, 255 (a canvas's RGBA).
  enum class Pixels { Xrgb, RgbaBytes };

  // Composes rows of the picture as the last look found it, `width` x `height`
  // pixels (any size; each pixel the nearest of the 640 x 480 picture's):
  // `pixels` is the picture's top left, its rows `pitch` pixels apart.
  void compose(Rows rows, uint32_t* pixels, int width, int height, int pitch,
               Pixels layout = Pixels::Xrgb) const;

  // The next look reports every row (the window lost what it showed).
  void forget() { height_ = 0; }

  // What the last look found, for a monitor that composes the picture itself (the
  // page's, on the GPU), by the rules compose() follows: the mode, the colours
  // (0xRRGGBB), in mode 13h the rows on show (320 bytes each) and their scan
  // lines, else the text screen and whether its cursor was shown.
  struct Found {
    bool graphics;
    int scanLinesPerRow;
    int rowsShown;
    const uint32_t* colours;
    const uint8_t* memory;
    const pc::TextPicture* text;
    bool cursorShown;
  };
  Found found() const;

 private:
  struct Output {
    uint8_t mode = 0xFF;
    uint32_t settings = 0;
    int scanLinesPerRow = 1;
    int rowsShown = 0;
    std::array<uint32_t, 256> colours{};
    std::vector<uint8_t> memory;  // the rows on show, 320 bytes each
    pc::TextPicture text{};
    bool cursorShown = false;
  };
  void read(Output& output, bool cursorShown) const;
  // The source of each scan line: a row of display memory, or the text screen's
  // scan line itself.
  int sourceOf(const Output& output, int scanLine) const;

  Output outputs_[2];
  int seen_ = 0;  // outputs_[seen_] is the last look's
  int height_ = 0;
  mutable std::vector<uint16_t> columns_;     // output column -> column of the 640
  mutable std::vector<uint16_t> byteStarts_;  // byte of a graphics row -> first output column
  mutable std::vector<uint32_t> row_;         // the row being composed
};

}  // namespace frontend
