/*
 * Turns one frame into the bytes of one GIF image. The palettes decide first whether the frame
 * before can stay on the canvas; the area to store follows from that, then the colours are chosen
 * from that area's pixels alone, and the finished image is appended.
 */
#include "tools/record/gif_frame.h"

#include <cstring>

#include "tools/record/gif_colours.h"

namespace record::gif {

Area changedArea(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now, int width,
                 int height) {
  int top = 0, bottom = height - 1;
  auto row = [&](const std::vector<uint8_t>& pixels, int y) {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  };
  auto same = [&](int y) { return std::memcmp(row(before, y), row(now, y), width) == 0; };
  while (top <= bottom && same(top)) ++top;
  // Equal pictures leave `top` past `bottom`. Beyond this check row `top` is known to differ, so
  // the next loop stops there and needs no bound of its own.
  if (top > bottom) return {0, 0, 1, 1};
  while (same(bottom)) --bottom;
  // Each row is searched only outside the span found so far: with `left` at 5, columns 0 to 4 are
  // enough.
  int left = width - 1, right = 0;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t *a = row(before, y), *b = row(now, y);
    for (int x = 0; x < left; ++x)
      if (a[x] != b[x]) {
        left = x;
        break;
      }
    for (int x = width - 1; x > right; --x)
      if (a[x] != b[x]) {
        right = x;
        break;
      }
  }
  if (right < left) right = left;
  return {left, top, right - left + 1, bottom - top + 1};
}

void appendFrameImage(const FramePicture* previous, const FramePicture& frame,
                      const std::array<uint8_t, 768>& globalPalette, std::vector<uint8_t>& bytes) {
  // What stays on the canvas is colours, not numbers: only under the same colour
  // table can the unchanged area be left out.
  const bool samePalette = previous != nullptr && frame.palette == previous->palette;
  const Area area = samePalette
                        ? changedArea(previous->pixels, frame.pixels, frame.width, frame.height)
                        : Area{0, 0, frame.width, frame.height};
  // The pointer moves to the area's corner, but rows stay a whole frame width apart.
  const uint8_t* pixels = frame.pixels.data() +
                          static_cast<size_t>(area.top) * static_cast<size_t>(frame.width) +
                          static_cast<size_t>(area.left);
  const size_t stride = static_cast<size_t>(frame.width);
  const FrameColours colours = frameColours(frame.palette, pixels, area.width, area.height, stride,
                                            animationTable(globalPalette));
  appendImage(area, pixels, stride, colours, bytes);
}

}  // namespace record::gif
