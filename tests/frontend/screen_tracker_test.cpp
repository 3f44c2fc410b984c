// The monitor's picture kept in step with the adapter: only what changed is
// reported, and what is composed at any size is the monitor's picture.
#include "frontend/screen_tracker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "frontend/monitor_picture.h"
#include "machine/bus.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "tests/frontend/monitor_reference.h"

namespace {

using frontend::kHeight;
using frontend::kWidth;

std::vector<std::pair<int, int>> runs(const frontend::Changes& changes) {
  std::vector<std::pair<int, int>> result;
  for (int i = 0; i < changes.count; ++i)
    result.emplace_back(changes.rows[i].first, changes.rows[i].last);
  return result;
}

using Runs = std::vector<std::pair<int, int>>;

std::vector<uint32_t> composed(const frontend::ScreenTracker& tracker, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xDEAD);
  tracker.compose({0, height}, pixels.data(), width, height, width);
  return pixels;
}

TEST(ScreenTracker, ReportsOnlyTheRowsThatChanged) {
  pc::powerOn();
  setVideoMode(0x13);  // 200 rows of display memory, each two scan lines
  for (uint16_t offset = 0; offset < 64000; ++offset)
    pc::bus::writeVideo(offset, static_cast<uint8_t>(offset * 7));
  frontend::ScreenTracker tracker;
  EXPECT_EQ(runs(tracker.look(kHeight, false)), (Runs{{0, kHeight}}));
  EXPECT_TRUE(tracker.look(kHeight, false).empty());
  EXPECT_TRUE(tracker.look(kHeight, true).empty()) << "no cursor in graphics";

  // Row 50 of display memory: scan lines 100 and 101, rows 120 to 122 of 480.
  pc::bus::writeVideo(50 * 320 + 7, 1);
  EXPECT_EQ(runs(tracker.look(kHeight, false)), (Runs{{120, 123}}));
  // The drawing gone on from the bottom of a frame to the top of the next: two runs.
  pc::bus::writeVideo(150 * 320, 2);
  pc::bus::writeVideo(10 * 320 + 319, 3);
  EXPECT_EQ(runs(tracker.look(kHeight, false)), (Runs{{24, 27}, {360, 363}}));
  // The same byte again changes nothing on the screen.
  pc::bus::writeVideo(50 * 320 + 7, 1);
  EXPECT_TRUE(tracker.look(kHeight, false).empty());
  // A colour register, the CRT controller's scan lines, a new size: everything.
  outPort(0x3C8, 5);
  for (int i = 0; i < 3; ++i) outPort(0x3C9, 10);
  EXPECT_EQ(runs(tracker.look(kHeight, false)), (Runs{{0, kHeight}}));
  outPort(0x3D4, 9);
  outPort(0x3D5, 0x03);  // four scan lines a row
  EXPECT_EQ(runs(tracker.look(kHeight, false)), (Runs{{0, kHeight}}));
  EXPECT_EQ(runs(tracker.look(960, false)), (Runs{{0, 960}}));

  // What it composes is the monitor's picture, at 640 x 480 and twice that.
  const std::vector<uint32_t> picture = test::monitorPicture(pc::graphicsPicture());
  EXPECT_EQ(composed(tracker, kWidth, kHeight), picture);
  // A canvas's bytes: R, G, B, 255.
  std::vector<uint32_t> canvas(kWidth * kHeight);
  tracker.compose({0, kHeight}, canvas.data(), kWidth, kHeight, kWidth,
                  frontend::ScreenTracker::Pixels::RgbaBytes);
  const auto* bytes = reinterpret_cast<const uint8_t*>(canvas.data());
  for (size_t i = 0; i < picture.size(); i += 997)
    ASSERT_EQ(
        (std::vector<int>{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]}),
        (std::vector<int>{int(picture[i] >> 16), int(picture[i] >> 8 & 0xFF),
                          int(picture[i] & 0xFF), 255}));
  // Any other size: each pixel the nearest of the 640 x 480 picture's, whether
  // a byte of display memory shows as many pixels, more, fewer or none.
  for (auto [width, height] : {std::pair{2 * kWidth, 2 * kHeight},
                               {1253, 940},
                               {533, 400},
                               {3 * kWidth, 3 * kHeight},
                               {200, 150}}) {
    std::vector<uint32_t> scaled = composed(tracker, width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(scaled[y * width + x],
                  picture[y * kHeight / height * kWidth + x * kWidth / width])
            << width << " x " << height << " at " << x << "," << y;
  }
}

TEST(ScreenTracker, TextRowsAndTheCursor) {
  pc::powerOn();
  int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pc::setStandardOutput(nowhere);
  writeStandardOutput("one\r\ntwo", 8);
  frontend::ScreenTracker tracker;
  tracker.look(kHeight, true);
  EXPECT_TRUE(tracker.look(kHeight, true).empty());
  // The cursor blinks in its cell on text row 1: scan lines 16 to 31.
  EXPECT_EQ(runs(tracker.look(kHeight, false)), (Runs{{20, 39}}));
  // A character on row 1 moves the cursor along it.
  writeStandardOutput("!", 1);
  EXPECT_EQ(runs(tracker.look(kHeight, false)), (Runs{{20, 39}}));
  // A line feed: row 1's cursor gone, row 2's shown.
  writeStandardOutput("\r\n", 2);
  EXPECT_EQ(runs(tracker.look(kHeight, true)), (Runs{{20, 58}}));
  ::close(nowhere);

  const std::vector<uint32_t> picture =
      test::monitorPicture(pc::textPicture(), pc::colourRegister(7), pc::colourRegister(0), true);
  EXPECT_EQ(composed(tracker, kWidth, kHeight), picture);
}

}  // namespace
