// The zoom: where a frame's samples land, the worked numbers of the motion, and
// the full cycle of the view.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/program_state.h"
#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "machine/bus.h"
#include "machine/probes.h"
#include "tests/support/support.h"

namespace {

// Starts each test at frame 1 of the zoom, with x0 and y0 at 2,000 and x1 and y1 at 65,000. The
// state is reset before the steps and window are set, or the reset could undo them.
class Zoom : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::powerOn();
    resetProgramState();
    initViewSteps();
    startZoom();
  }

  // Integer division drops the fraction: at the start (65,000 - 2,000) / 320 is 196.875 and gives
  // 196.
  static uint16_t du() { return static_cast<uint16_t>(ViewWindow.x1 - ViewWindow.x0) / 320; }
  static uint16_t dv() { return static_cast<uint16_t>(ViewWindow.y1 - ViewWindow.y0) / 200; }
  static uint8_t pixel(int x, int y) {
    return pc::probes::videoByte(static_cast<uint16_t>(320 * y + x));
  }

  // Renders after marking one texture entry, and returns where it shows.
  static std::set<std::pair<int, int>> placesOf(int entry) {
    // Every other entry holds 2, so a pixel of 1 can come only from the marked entry. Just the top
    // 100 rows are searched, though a frame writes further down.
    for (uint8_t& texel : TextureBuffer) texel = 2;
    TextureBuffer[entry] = 1;
    renderFrame();
    std::set<std::pair<int, int>> places;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 320; ++x)
        if (pixel(x, y) == 1) places.insert({x, y});
    return places;
  }
};

TEST_F(Zoom, FrameOneShowsTheWorkedTexels) {
  EXPECT_EQ(du(), 196);
  EXPECT_EQ(dv(), 315);
  // Pixel (0, 0) shows u = 2,000 + 196 = 2,196 and v = 2,000 + 315 = 2,315. Divided by 128 these
  // give column 17 and row 18, and 18 x 128 + 17 = 2,321.
  EXPECT_TRUE(placesOf(2321).count({0, 0}));
  EXPECT_TRUE(placesOf(2575).count({319, 0}));
  // Column 319 takes sample 0 of the row after next, not the last sample of its own row.
  EXPECT_EQ(placesOf(0), (std::set<std::pair<int, int>>{
                             {73, 45}, {156, 45}, {240, 45}, {73, 97}, {156, 97}, {240, 97}}));
}

TEST_F(Zoom, AFrameWritesItsOffsetsInOrderAndNoOthers) {
  for (int entry = 0; entry < kTextureBufferSize; ++entry) TextureBuffer[entry] = 0;
  // The texture is all 0 and the memory all AAh, so any byte a frame writes differs from the fill.
  pc::probes::fillVideoMemory(0xAA);
  std::vector<uint64_t> hits;
  auto hit = [&] { hits.push_back(pc::bus::processorWork); };
  uint64_t before = pc::bus::processorWork;
  pc::Subscription watched = pc::onVideoWrite(65215, hit);
  renderFrame();
  // Assigning the new subscription ends the first one, so the second frame adds a hit only at its
  // last offset, 34879.
  watched = pc::onVideoWrite(34879, hit);
  renderFrame();
  watched.drop();
  // A frame is 110 rows of 321 samples, 35,310 writes. The first write of frame one lands at
  // 65215, and the last write of frame two comes after 2 x 35,310.
  EXPECT_EQ(hits, (std::vector<uint64_t>{before + 1, before + 2 * 35310}));

  int written = 0;
  for (int offset = 0; offset < 65536; ++offset) {
    bool inFrame = offset <= 34879 || offset >= 65215;
    EXPECT_EQ(pc::probes::videoByte(static_cast<uint16_t>(offset)) != 0xAA, inFrame) << offset;
    written += inFrame;
  }
  // Rows start 320 bytes apart but hold 321 samples, so each overwrites the last byte of the row
  // before: 110 x 320 + 1 = 35,201. The first 321 offsets lie at the top of the segment, then the
  // offset wraps to 0.
  EXPECT_EQ(written, 35201);
}

TEST_F(Zoom, TwoFramesWithoutAStepAreTheSame) {
  for (int entry = 0; entry < kTextureBufferSize; ++entry)
    TextureBuffer[entry] = static_cast<uint8_t>(entry * 13);
  renderFrame();
  std::vector<uint8_t> first;
  for (int offset = 0; offset < 65536; ++offset)
    first.push_back(pc::probes::videoByte(static_cast<uint16_t>(offset)));
  // Wiping the memory first makes sure the bytes compared below come from the second frame.
  pc::probes::fillVideoMemory(0);
  renderFrame();
  for (int offset = 0; offset < 65536; ++offset)
    if (offset <= 34879 || offset >= 65215) {
      ASSERT_EQ(pc::probes::videoByte(static_cast<uint16_t>(offset)), first[offset]);
    }
}

TEST_F(Zoom, StepsReverseAtTheirLimits) {
  struct Reversal {
    int frame;
    bool across;
    uint16_t edge, side, step, nextDelta;
  };
  // Steps are 16-bit, so 64936 is -600 and 65136 is -400. After 92 steps x0 is 2,000 + 92 x 600 =
  // 57,200, the width 7,800 is below 8,000 and the step turns; 7,800 / 320 gives the delta 24.
  const Reversal reversals[] = {
      {92, true, 57200, 7800, 64936, 24},  {128, false, 53200, 11800, 65136, 59},
      {186, true, 800, 64200, 600, 200},   {259, false, 800, 64200, 400, 321},
      {280, true, 57200, 7800, 64936, 24}, {390, false, 53200, 11800, 65136, 59},
      {374, true, 800, 64200, 600, 200},   {468, true, 57200, 7800, 64936, 24},
      {521, false, 800, 64200, 400, 321},
  };
  std::map<int, const Reversal*> byFrame;
  for (const Reversal& r : reversals) byFrame[r.frame] = &r;

  uint16_t vx = ViewWindow.vx, vy = ViewWindow.vy;
  for (int frame = 1; frame <= 521; ++frame) {
    // The check comes before this turn's advanceView, so exactly one step has been taken when
    // frame is 2.
    if (frame == 2) {
      EXPECT_EQ(ViewWindow.x0, 2600);
      EXPECT_EQ(ViewWindow.y0, 2400);
      EXPECT_EQ(du(), 195);
      EXPECT_EQ(dv(), 313);
    }
    advanceView();
    EXPECT_GE(ViewWindow.x0, 800);
    EXPECT_LE(ViewWindow.x0, 57200);
    EXPECT_GE(ViewWindow.y0, 800);
    EXPECT_LE(ViewWindow.y0, 53200);
    auto found = byFrame.find(frame);
    if (found != byFrame.end()) {
      const Reversal& r = *found->second;
      SCOPED_TRACE(frame);
      EXPECT_EQ(r.across ? ViewWindow.x0 : ViewWindow.y0, r.edge);
      EXPECT_EQ(r.across ? ViewWindow.x1 - ViewWindow.x0 : ViewWindow.y1 - ViewWindow.y0, r.side);
      EXPECT_EQ(r.across ? ViewWindow.vx : ViewWindow.vy, r.step);
      EXPECT_EQ(r.across ? du() : dv(), r.nextDelta);
    }
    // A step changes sign only at the listed frames.
    bool acrossListed = found != byFrame.end() && found->second->across;
    bool downListed = found != byFrame.end() && !found->second->across;
    // Checked on every frame and not just the listed ones, so a reversal that comes early, late or
    // twice fails too.
    EXPECT_EQ(ViewWindow.vx != vx, acrossListed) << frame;
    EXPECT_EQ(ViewWindow.vy != vy, downListed) << frame;
    vx = ViewWindow.vx;
    vy = ViewWindow.vy;
  }
}

TEST_F(Zoom, SidesExactlyAtALimitKeepTheirStep) {
  struct Case {
    uint16_t x0, vx, y0, vy;
  };
  // After the step: width 8,000, then 64,000; height 12,000, then 64,000.
  const Case cases[] = {{65000 - 8000 - 600, 600, 2000, 400},
                        {65000 - 64000 + 600, 64936, 2000, 400},
                        {2000, 600, 65000 - 12000 - 400, 400},
                        {2000, 600, 65000 - 64000 + 400, 65136}};
  for (const Case& c : cases) {
    ViewWindow = ViewWindowState{c.x0, 65000, c.y0, 65000, c.vx, c.vy};
    advanceView();
    EXPECT_EQ(ViewWindow.vx, c.vx);
    EXPECT_EQ(ViewWindow.vy, c.vy);
  }
}

// Across, the motion repeats after 2 x 94 = 188 steps, and down after 2 x 131 = 262. Their least
// common multiple is 24,628; the loop stops at the first match, so a shorter cycle fails as well.
TEST_F(Zoom, TheViewIsBackAtItsStartAfter24628Frames) {
  const ViewWindowState start = ViewWindow;
  auto same = [&] {
    return ViewWindow.x0 == start.x0 && ViewWindow.y0 == start.y0 && ViewWindow.vx == start.vx &&
           ViewWindow.vy == start.vy && ViewWindow.x1 == start.x1 && ViewWindow.y1 == start.y1;
  };
  int firstReturn = 0;
  for (int frame = 1; frame <= 24628 && firstReturn == 0; ++frame) {
    advanceView();
    if (same()) firstReturn = frame;
  }
  EXPECT_EQ(firstReturn, 24628);
}

}  // namespace
