// A GIF decoder of the tests' own, apart from giflib and stricter than viewers
// are: it refuses whatever the format does not allow (an LZW code size below 2
// or above 8, a code not yet in the table, a pixel outside its colour table,
// pixels short of or past the image, data after the end code, bytes after the
// trailer), so that a file giflib forgives still fails here. Frames are composed
// as a viewer composes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct StrictGif {
  // Empty when the file is a GIF as the format has it; else what is wrong first.
  std::string fault;
  int width = 0, height = 0;
  int globalEntries = 0;  // the logical screen's colour table: 0 when there is none
  bool loopsForever = false;
  // Each frame's canvas once it is drawn, 0xRRGGBB a pixel; kNothing where no
  // frame drew or a disposal cleared.
  static constexpr uint32_t kNothing = 0xFF000000;
  std::vector<std::vector<uint32_t>> frames;
  std::vector<int> delays;        // each frame's, in centiseconds; -1 without a control block
  std::vector<int> localEntries;  // each frame's own colour table: 0 when it has none
};

StrictGif readStrictGif(const std::string& path);

// A canvas as 8-bit RGB, three bytes a pixel, black where nothing was drawn.
std::vector<uint8_t> rgbBytes(const std::vector<uint32_t>& canvas);

}  // namespace test
