// The zoom's rows as the simulated PC draws them, a word of samples at a time,
// against the renderer's algorithm written out one sample at a time: every frame
// of the view's cycle byte for byte, by the machine's rows and by the core's own
// loop; the work the rows count; a frame torn at a row.
#include "targets/pc/target/zoom_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "app/program_state.h"
#include "assets/texture_buffer.h"
#include "display/view_window.h"
#include "machine/bus.h"
#include "machine/probes.h"
#include "platform/plain_zoom_rows.h"
#include "tests/support/support.h"

namespace {

constexpr int kCycleFrames = 24628;
constexpr uint64_t kWritesPerFrame = 110 * 321;

// The frame of this view, one sample at a time: each render row from one byte
// before its screen row, u from the left edge, v one step further each row.
void referenceFrame(const ViewWindowState& w, std::vector<uint8_t>& memory) {
  auto du = static_cast<uint16_t>(static_cast<uint16_t>(w.x1 - w.x0) / 320);
  auto dv = static_cast<uint16_t>(static_cast<uint16_t>(w.y1 - w.y0) / 200);
  uint16_t p = 65216, a = 0;
  for (int r = 0; r < 110; ++r) {
    --p;
    auto rowBase = static_cast<uint16_t>(static_cast<uint16_t>(w.y0 + a) & 0x3F80);
    a = static_cast<uint16_t>(a + dv);
    uint16_t u = w.x0;
    for (int k = 0; k < 321; ++k) {
      memory[p] = TextureBuffer[rowBase + ((u & 0x3FFF) >> 7)];
      u = static_cast<uint16_t>(u + du);
      ++p;
    }
  }
}

std::vector<uint8_t> displayMemory() {
  std::vector<uint8_t> bytes(65536);
  for (int offset = 0; offset < 65536; ++offset)
    bytes[offset] = pc::probes::videoByte(static_cast<uint16_t>(offset));
  return bytes;
}

// The first offset where display memory differs from `expected`, -1 for none.
int firstDifference(const std::vector<uint8_t>& expected) {
  // One thread only here: the atomic bytes can be compared as plain ones.
  const auto* shown = reinterpret_cast<const uint8_t*>(pc::bus::videoBytes);
  if (std::memcmp(shown, expected.data(), expected.size()) == 0) return -1;
  int offset = 0;
  while (shown[offset] == expected[offset]) ++offset;
  return offset;
}

class ZoomRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::powerOn();
    resetProgramState();
    // Texels that differ from their neighbours in both directions, entry 0 too.
    uint32_t state = 0x9E3779B9;
    for (uint8_t& texel : TextureBuffer) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      texel = static_cast<uint8_t>(state >> 24);
    }
    pc::probes::fillVideoMemory(0x5A);
    initViewSteps();
    startZoom();
  }
  // Every frame of the cycle drawn by `draw`, checked against the reference.
  template <typename Draw>
  void checkWholeCycle(Draw draw) {
    std::vector<uint8_t> expected = displayMemory();
    for (int frame = 1; frame <= kCycleFrames; ++frame) {
      draw();
      referenceFrame(ViewWindow, expected);
      int offset = firstDifference(expected);
      ASSERT_EQ(offset, -1) << "frame " << frame << ", x0 " << ViewWindow.x0 << ", y0 "
                            << ViewWindow.y0;
      advanceView();
    }
  }
};

TEST_F(ZoomRowsTest, EveryFrameOfTheCycleIsThePlainLoops) {
  checkWholeCycle([] { renderFrame(); });
}

// The core's loop, the one DOS runs, given each row as the algorithm's closed
// form says: row r from offset 320 r - 321, v = y0 + r dv, u = x0 + k du.
TEST_F(ZoomRowsTest, TheCoresOwnLoopDrawsTheSameFrames) {
  checkWholeCycle([] {
    const ViewWindowState& w = ViewWindow;
    auto du = static_cast<uint16_t>(static_cast<uint16_t>(w.x1 - w.x0) / 320);
    auto dv = static_cast<uint16_t>(static_cast<uint16_t>(w.y1 - w.y0) / 200);
    uint8_t columns[kSamplesPerRenderRow];
    for (int k = 0; k < kSamplesPerRenderRow; ++k)
      columns[k] = static_cast<uint8_t>(((w.x0 + k * du) & 0x3FFF) >> 7);
    PlainZoomRows rows(columns);
    for (int r = 0; r < 110; ++r)
      rows.draw(static_cast<uint16_t>(320 * r - 321), &TextureBuffer[(w.y0 + r * dv) & 0x3F80]);
  });
}

// A row from any start, not only the renderer's: the machine's words need an
// aligned run below 65,536, and any other run is written a byte at a time.
TEST_F(ZoomRowsTest, ARowFromAnyStartLandsOnItsOffsets) {
  uint8_t columns[kSamplesPerRenderRow];
  for (int k = 0; k < kSamplesPerRenderRow; ++k)
    columns[k] = static_cast<uint8_t>((100 + k * 7 / 5) % 128);  // passes column 127
  const uint8_t* textureRow = &TextureBuffer[128 * 77];
  for (uint16_t start : {uint16_t{639}, uint16_t{1000}, uint16_t{65214}, uint16_t{65400}}) {
    SCOPED_TRACE(start);
    pc::probes::fillVideoMemory(0x5A);
    std::vector<uint8_t> expected = displayMemory();
    for (int k = 0; k < kSamplesPerRenderRow; ++k)
      expected[static_cast<uint16_t>(start + k)] = textureRow[columns[k]];
    uint64_t before = pc::bus::processorWork;
    ZoomRows(columns).draw(start, textureRow);
    EXPECT_EQ(firstDifference(expected), -1);
    EXPECT_EQ(pc::bus::processorWork - before, 321u);
  }
}

// A frame counts one unit of work for each byte it writes, and the watched offset
// is seen once the row holding it is written, before the next row: a monitor
// looking then sees the new frame down to that row and the old one below it.
TEST_F(ZoomRowsTest, RowsCountTheirWorkAndAFrameCanBeSeenTorn) {
  renderFrame();
  std::vector<uint8_t> older = displayMemory();
  for (int step = 0; step < 50; ++step) advanceView();
  std::vector<uint8_t> newer = older;
  referenceFrame(ViewWindow, newer);

  // Render row 40 writes its run to screen row 39, where the watched offset lies.
  constexpr int kWatched = 39 * 320 + 20;
  std::vector<uint8_t> seen;
  uint64_t workSeen = 0;
  pc::Subscription watched = pc::onVideoWrite(kWatched, [&] {
    seen = displayMemory();
    workSeen = pc::bus::processorWork;
  });
  uint64_t before = pc::bus::processorWork;
  renderFrame();
  watched.drop();

  EXPECT_EQ(pc::bus::processorWork - before, kWritesPerFrame);
  EXPECT_EQ(workSeen - before, 41 * 321u);
  ASSERT_FALSE(seen.empty());
  // Screen rows 0..39 are new, but for the last byte of row 39, which sample 0 of
  // render row 41 has yet to write; below them the older frame.
  constexpr int kLastOfRow39 = 40 * 320 - 1;
  for (int offset = 0; offset < 32000; ++offset) {
    if (offset == kLastOfRow39) continue;
    ASSERT_EQ(seen[offset], offset < kLastOfRow39 ? newer[offset] : older[offset]) << offset;
  }
  EXPECT_NE(older, newer);
}

// Paced, the processor takes at least the time its writes would take on the
// PC it stands for, counted by rows as it was by bytes.
TEST_F(ZoomRowsTest, RowsArePacedAtTheMachinesSpeed) {
  constexpr double kWritesPerSecond = 2'000'000;
  constexpr int kFrames = 8;
  pc::setProcessorSpeed(kWritesPerSecond);
  auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) renderFrame();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  pc::setProcessorSpeed(0);
  // Held back at each check-in after 4096 writes: all but the last few writes.
  double least = (kFrames * kWritesPerFrame - 4096) / kWritesPerSecond;
  EXPECT_GE(seconds, least);
}

}  // namespace
