// The picture and palette loaders and the preview.
#include <gtest/gtest.h>

#include "app/program_state.h"
#include "app/short_string.h"
#include "assets/image_file.h"
#include "assets/palette_file.h"
#include "assets/preview.h"
#include "assets/texture_buffer.h"
#include "machine/probes.h"
#include "platform/bios_video.h"
#include "tests/support/support.h"

namespace {

ShortString name(const std::string& path) {
  ShortString text{};
  appendText(text, path.data(), static_cast<uint16_t>(path.size()));
  return text;
}

class Assets : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::powerOn();
    resetProgramState();
  }
};

TEST_F(Assets, PictureBytesLandOneEntryUpPlusOne) {
  struct Case {
    size_t fileSize;
    size_t loaded;
  };
  // Up to 16,901 pixel bytes fit; a longer file is cut, whatever its size.
  const Case cases[] = {{4, 0},         {5, 1},         {16387, 16383},
                        {16388, 16384}, {16389, 16385}, {16905, 16901},
                        {16906, 16901}, {65540, 16901}, {70000, 16901}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileSize);
    resetProgramState();
    test::TempDir dir;
    test::Bytes file(c.fileSize);
    for (size_t k = 4; k < file.size(); ++k) file[k] = static_cast<uint8_t>(255 - k);
    file[0] = 0x55;  // the header is never read
    loadImage(name(dir.write("p.vga", file)));
    EXPECT_EQ(TextureBuffer[0], 0);
    for (size_t entry = 1; entry < kTextureBufferSize; ++entry) {
      uint8_t expected = entry <= c.loaded ? static_cast<uint8_t>(file[entry + 3] + 1) : 0;
      ASSERT_EQ(TextureBuffer[entry], expected) << entry;
    }
  }
  // Pixel byte 0 is stored as 1, pixel byte 255 as 0.
  test::TempDir dir;
  resetProgramState();
  loadImage(name(dir.write("p.vga", test::pictureFile({0, 255}))));
  EXPECT_EQ(TextureBuffer[1], 1);
  EXPECT_EQ(TextureBuffer[2], 0);
}

TEST_F(Assets, PreviewDrawsTheSquareOneColumnRight) {
  test::TempDir dir;
  test::Bytes pixels(16384 + 128);  // a longer file: its extra row shows at screen row 128
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k * 31 + k / 128);
  loadImage(name(dir.write("p.vga", test::pictureFile(pixels))));
  pc::probes::fillVideoMemory(0xEE);
  drawPreview();
  for (int y = 0; y < 204; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t shown = pc::probes::videoByte(static_cast<uint16_t>(y * 320 + x));
      bool inSquare = x >= 1 && x <= 128 && y >= 1 && y <= 128;
      // Screen pixel (x, y) shows picture row y, column x - 1.
      uint8_t expected = inSquare ? static_cast<uint8_t>(pixels[y * 128 + x - 1] + 1) : 0xEE;
      ASSERT_EQ(shown, expected) << x << "," << y;
    }
  }
}

TEST_F(Assets, PaletteEntryVLandsInRegisterVPlusOne) {
  test::TempDir dir;
  test::Bytes palette = test::patternPalette();
  palette[3 * 7] = 0xC5;                        // above 63: sent as it is, the DAC keeps six bits
  palette.insert(palette.end(), {1, 2, 3, 4});  // bytes past 767 are never read
  pc::probes::PortLog ports;
  setVideoMode(0x13);
  loadPalette(name(dir.write("p.pal", palette)));
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    pc::Colour colour = pc::colourRegister(static_cast<uint8_t>(v + 1));
    EXPECT_EQ(colour.red, palette[v * 3] & 0x3F);
    EXPECT_EQ(colour.green, palette[v * 3 + 1]);
    EXPECT_EQ(colour.blue, palette[v * 3 + 2]);
  }
  const std::vector<pc::probes::PortWrite> writes = ports.writes();
  ASSERT_EQ(writes.size(), 1024u);
  EXPECT_EQ(writes[7 * 4 + 1], (pc::probes::PortWrite{0x3C9, 0xC5}));
}

}  // namespace
