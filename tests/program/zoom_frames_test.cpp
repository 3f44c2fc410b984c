// Frames after the first, pinned by numbers worked out by hand: each frame's
// window edges and steps are literals, and a pixel's texel comes from the closed
// form u = x0 + k * du, v = y0 + r * dv.
#include <gtest/gtest.h>

#include "app/program_state.h"
#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "machine/probes.h"
#include "tests/support/support.h"

namespace {

// A texture in which neighbouring entries, rows apart or columns apart, hold
// unrelated values, so a pixel that shows the wrong texel is seen.
uint8_t entryValue(int entry) {
  return entry == 0 ? 0 : static_cast<uint8_t>((static_cast<uint32_t>(entry) * 2654435761u) >> 24);
}

// The texture buffer entry at texture coordinates (u, v): bits 7-13 of each are
// the texel's column and row.
int entryAt(uint32_t u, uint32_t v) { return static_cast<int>((v & 0x3F80) + ((u & 0x3FFF) >> 7)); }

struct Worked {
  uint32_t frame;
  uint32_t x0, y0, du, dv;
  int originEntry;  // what screen pixel (0, 0) shows, worked by hand
};

// Frame 2; the first frame after each reversal (after frames 92 and 186 across,
// 128 and 259 down), with the other axis where its own motion has taken it.
const Worked kEarlyFrames[] = {
    {2, 2600, 2400, 195, 313, 2709},     // both edges one step in
    {93, 57200, 38800, 24, 131, 6207},   // 2,000 + 92 x 600; 2,000 + 92 x 400
    {129, 35600, 53200, 91, 59, 4118},   // 57,200 - 36 x 600; 2,000 + 128 x 400
    {187, 800, 30000, 200, 175, 13703},  // 57,200 - 94 x 600; 53,200 - 58 x 400
    {260, 44600, 800, 63, 321, 1116},    // 800 + 73 x 600; 53,200 - 131 x 400
};

// Frame 24,000, late in the 24,628-frame cycle: 23,999 steps are 127 turns of the
// 188-frame motion across plus 123 (31 back from 57,200), and 91 turns of the
// 262-frame motion down plus 157 (29 back from 53,200).
const Worked kLateFrame = {24000, 38600, 41600, 82, 117, 8878};

// Screen pixel (x, y) shows sample x + 1 of render row y + 1; column 319 shows
// sample 0 of render row y + 2.
int expectedEntry(const Worked& w, int x, int y) {
  if (x == 319) return entryAt(w.x0, w.y0 + (y + 2) * w.dv);
  return entryAt(w.x0 + (x + 1) * w.du, w.y0 + (y + 1) * w.dv);
}

void expectFrameShows(const Worked& w) {
  SCOPED_TRACE(testing::Message() << "frame " << w.frame);
  EXPECT_EQ(expectedEntry(w, 0, 0), w.originEntry);
  const int pixels[][2] = {{0, 0}, {318, 0}, {319, 0}, {160, 50}, {0, 99}, {318, 99}, {319, 99}};
  for (const auto& [x, y] : pixels) {
    uint8_t shown = pc::probes::videoByte(static_cast<uint16_t>(320 * y + x));
    EXPECT_EQ(shown, entryValue(expectedEntry(w, x, y))) << "pixel " << x << "," << y;
  }
}

TEST(ZoomFrames, FramesAfterTheFirstShowTheirWorkedTexels) {
  test::TempDir dir;
  test::Bytes pixels(16384);
  for (int k = 0; k < 16384; ++k) pixels[k] = static_cast<uint8_t>(entryValue(k + 1) - 1);
  std::string base = test::writeAssets(dir, test::pictureFile(pixels), test::patternPalette());

  test::CapturedOutput output;
  record::ZoomSession session;
  session.standardOutput = output.descriptor();
  std::vector<uint32_t> checked;
  for (const Worked& w : kEarlyFrames) session.frames.insert(w.frame);
  session.onFrame = [&](uint32_t frame) {
    for (const Worked& w : kEarlyFrames)
      if (w.frame == frame) expectFrameShows(w);
    checked.push_back(frame);
  };
  EXPECT_EQ(session.run({base}), 0);
  EXPECT_EQ(checked, (std::vector<uint32_t>{2, 93, 129, 187, 260}));
}

TEST(ZoomFrames, ALateFrameOfTheCycleShowsItsWorkedTexels) {
  pc::powerOn();
  resetProgramState();
  for (int entry = 0; entry < kTextureBufferSize; ++entry) TextureBuffer[entry] = entryValue(entry);
  initViewSteps();
  startZoom();
  renderFrame();  // frame 1, so that frame 24,000 is not the renderer's first
  for (uint32_t frame = 1; frame < kLateFrame.frame; ++frame) advanceView();
  renderFrame();
  expectFrameShows(kLateFrame);
}

}  // namespace
