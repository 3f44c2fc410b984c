// make-icon: the window program's desktop icon, made at build time from a picture
// and its palette: the 128 x 128 picture in its colours, each pixel SCALE x SCALE.
//
//   make-icon BASE SCALE FILE.png
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/dac_level.h"
#include "shells/host/exit_statuses.h"
#include "tools/common/command_line.h"
#include "tools/common/png_file.h"
#include "tools/common/tool_process.h"

namespace {

constexpr int kSide = 128;
constexpr size_t kHeaderBytes = 4;
// 4 + 128 * 128 = 16,388 bytes.
constexpr size_t kPictureBytes = kHeaderBytes + kSide * kSide;
constexpr size_t kPaletteBytes = 768;

// A file that cannot be opened comes back empty, which the size check in main then turns away.
std::vector<uint8_t> readWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  tool::prepareProcess("make-icon");
  constexpr tool::Synopsis kSynopsis = {.usage = "BASE SCALE FILE.png"};
  std::vector<std::string> names;
  // A status of zero or more ends the run here; a negative one means the names were read and work
  // goes on.
  if (int status = tool::readNames(argc, argv, kSynopsis, names); status >= 0) return status;
  if (names.size() != 3) return tool::usageError("needs BASE, SCALE and FILE.png", kSynopsis);
  const std::string base = names[0];
  // atoi gives 0 for text that is not a number, and the range check rejects that.
  const int scale = std::atoi(names[1].c_str());
  if (scale < 1 || scale > 8) return tool::usageError("SCALE is 1 to 8", kSynopsis);

  const std::vector<uint8_t> picture = readWhole(base + ".vga");
  const std::vector<uint8_t> palette = readWhole(base + ".pal");
  // Exact sizes keep the lookups below in range: the highest colour, 255, reads palette bytes 765
  // to 767.
  if (picture.size() != kPictureBytes || palette.size() != kPaletteBytes) {
    tool::printMessage("%s.vga and %s.pal are not a picture and its palette\n", base.c_str(),
                       base.c_str());
    return host::kNotAnImage;
  }
  const int side = kSide * scale;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(side) * side * 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Integer division repeats each source pixel SCALE times both ways. At scale 4, x = 9 and y
      // = 5 read column 2 of row 1, byte 4 + 128 + 2 = 134.
      uint8_t colour = picture[kHeaderBytes + (y / scale) * kSide + x / scale];
      for (int channel = 0; channel < 3; ++channel)
        rgb.push_back(pc::eightBitLevel(palette[colour * 3 + channel] & 63));
    }
  std::string error;
  if (!writeRgbPng({names[2]}, side, side, rgb, error)) {
    tool::printMessage("%s\n", error.c_str());
    return host::kCannotWrite;
  }
  return tool::standardStreamsWritten() ? 0 : host::kOutputLost;
}
