// Would GIF frames be smaller with the pixels that did not change stored as
// transparent? Compresses the sample's zoom both ways with giflib, in memory, and
// prints the sizes and their ratio.
//
//   vistador-gif-transparency [FRAMES] [--aspect]      (default 1000 frames)
#include <fcntl.h>
#include <gif_lib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/record/frame_picture.h"
#include "tools/record/zoom_session.h"

namespace {

// The writer giflib calls with each run of encoded bytes: it adds the length to the counter behind
// UserData and drops the data. Returning the full count tells giflib the write succeeded; a
// smaller number would make it report an error.
int countBytes(GifFileType* gif, const GifByteType*, int count) {
  *static_cast<size_t*>(gif->UserData) += static_cast<size_t>(count);
  return count;
}

// The whole animation's size, each frame its changed rectangle; with
// `transparent`, the unchanged pixels inside it are one colour index that no
// changed pixel uses, marked transparent (a frame without a free index keeps its
// pixels).
size_t encodedSize(const std::vector<record::FramePicture>& frames, bool transparent,
                   size_t& framesWithTransparency) {
  // This counter is handed to giflib as UserData, so countBytes raises it behind every EGif call
  // below.
  size_t bytes = 0;
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, countBytes, &code);
  // Sets GIF89a, which graphics control extensions belong to. It has to come before
  // EGifPutScreenDesc, which writes the signature.
  EGifSetGifVersion(gif, true);
  // One global colour map, taken from the first frame, serves the whole animation, so frames are
  // compared and stored as palette indices.
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i)
    map->Colors[i] = {frames[0].palette[i * 3], frames[0].palette[i * 3 + 1],
                      frames[0].palette[i * 3 + 2]};
  const int width = frames[0].width, height = frames[0].height;
  EGifPutScreenDesc(gif, width, height, 6, 0, map);
  // giflib keeps its own copy of the map, so this one can be freed here.
  GifFreeMapObject(map);
  framesWithTransparency = 0;
  for (size_t n = 0; n < frames.size(); ++n) {
    const std::vector<uint8_t>& now = frames[n].pixels;
    int left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (n > 0) {
      const std::vector<uint8_t>& before = frames[n - 1].pixels;
      // The bounds start inside out, so the first changed pixel sets all four, and right stays at
      // -1 if nothing changed.
      left = width;
      right = -1;
      top = height;
      bottom = -1;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (before[static_cast<size_t>(y * width + x)] !=
              now[static_cast<size_t>(y * width + x)]) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      // Two equal frames still need an image to carry the delay, so the top left pixel stands in
      // as a 1 x 1 rectangle.
      if (right < 0) left = right = top = bottom = 0;
    }
    // Both edges are inclusive: changes at (10, 20) and (14, 22) give left 10, right 14, top 20
    // and bottom 22, so w is 5 and h is 3.
    const int w = right - left + 1, h = bottom - top + 1;
    std::vector<uint8_t> area(static_cast<size_t>(w * h));
    std::array<size_t, 256> used{};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t at = static_cast<size_t>((top + y) * width + left + x);
        area[static_cast<size_t>(y * w + x)] = now[at];
        // Only changed pixels claim an index. One found solely in unchanged pixels still counts as
        // free, since those pixels are about to be overwritten. Testing n first keeps frame 0 from
        // looking at a frame before it.
        if (n == 0 || frames[n - 1].pixels[at] != now[at]) ++used[now[at]];
      }
    // Takes the lowest unclaimed index; -1 remains when the changed pixels use all 256.
    int free = -1;
    for (int c = 0; c < 256 && free < 0; ++c)
      if (used[c] == 0) free = c;
    if (transparent && n > 0 && free >= 0) {
      ++framesWithTransparency;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          size_t at = static_cast<size_t>((top + y) * width + left + x);
          if (frames[n - 1].pixels[at] == now[at])
            area[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(free);
        }
    }
    // DISPOSE_DO_NOT leaves the earlier frame on the canvas, which the area outside the rectangle
    // and the transparent pixels both rely on. The delay is 3 hundredths of a second.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, 3,
                                 transparent && n > 0 && free >= 0 ? free : NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows it, so it goes out before the
    // descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, left, top, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) EGifPutLine(gif, &area[static_cast<size_t>(y * w)], w);
  }
  // Closing writes the trailer through countBytes, so the total is complete only after this call.
  EGifCloseFile(gif, &code);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t count = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000;
  record::FrameSize size;
  size.fourByThree = argc > 2 && std::strcmp(argv[2], "--aspect") == 0;
  std::vector<record::FramePicture> frames;
  record::ZoomSession session;
  // The session's own output is discarded, so that only the figures below are printed.
  session.standardOutput = ::open("/dev/null", O_WRONLY);
  session.rangeFirst = 1;
  session.rangeLast = count;
  // Each picture is taken while its frame is still on the adapter and kept, because the same list
  // is encoded twice.
  session.onFrame = [&](uint32_t) {
    frames.push_back(record::framePicture(pc::graphicsPicture(), size));
  };
  session.run({VISTADOR_SAMPLE_BASE});
  // Frame 0 has no predecessor, so 1000 frames give 999 comparisons per pixel.
  size_t unchanged = 0, total = 0;
  for (size_t n = 1; n < frames.size(); ++n)
    for (size_t i = 0; i < frames[n].pixels.size(); ++i, ++total)
      unchanged += frames[n].pixels[i] == frames[n - 1].pixels[i];
  size_t withTransparency = 0, ignored = 0;
  const size_t plain = encodedSize(frames, false, ignored);
  const size_t marked = encodedSize(frames, true, withTransparency);
  std::printf("%zu frames %dx%d: %.1f%% of pixels unchanged from the frame before\n", frames.size(),
              size.width(), size.height(),
              100.0 * static_cast<double>(unchanged) / static_cast<double>(total));
  std::printf("changed rectangle only:            %10zu bytes\n", plain);
  std::printf("unchanged pixels transparent:      %10zu bytes (%zu frames had a free index)\n",
              marked, withTransparency);
  std::printf("transparent / plain:               %10.3f\n",
              static_cast<double>(marked) / static_cast<double>(plain));
  return 0;
}
