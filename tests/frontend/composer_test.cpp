// What a window or a page shows of the monitor, checked against pixel positions
// worked out by hand: the text cursor's rows, where the picture goes in a window
// of any size, and a picture kept right when many areas change in one look.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "frontend/monitor_picture.h"
#include "frontend/picture_placement.h"
#include "frontend/screen_tracker.h"
#include "machine/bus.h"
#include "machine/probes.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "tests/frontend/monitor_reference.h"

namespace {

using frontend::kHeight;
using frontend::kWidth;

// The text screen after "one", a new line and "two": the cursor waits in the
// blank cell of row 1, column 3.
void writeTwoLines() {
  pc::powerOn();
  int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pc::setStandardOutput(nowhere);
  writeStandardOutput("one\r\ntwo", 8);
  ::close(nowhere);
}

TEST(Composer, TheCursorLightsGlyphLines13And14OfItsCell) {
  writeTwoLines();
  ASSERT_EQ(pc::textPicture().cursorRow, 1);
  ASSERT_EQ(pc::textPicture().cursorColumn, 3);
  // The cell is scan lines 16..31 and columns 24..31 of the 640; the cursor is its
  // scan lines 29 and 30. A picture h rows tall shows at row y the scan line
  // (y * 480 / h) * 400 / 480, and at column x the 640's column x * 640 / w:
  //   640 x 480:  y = 35 -> 29, 36 -> 30, 37 -> 30 (34 -> 28, 38 -> 31)
  //   1280 x 960: y / 2 = 35..37, so y = 70..75; x / 2 = 24..31, so x = 48..63
  // (below 640 x 480 the text screen is a mean by area: the next test)
  struct Case {
    int width, height;
    int firstRow, lastRow, firstColumn, lastColumn;  // the cursor's pixels, inclusive
    int cellTop, cellBottom;                         // the cell's rows, inclusive
  };
  const Case cases[] = {
      {640, 480, 35, 37, 24, 31, 20, 38},
      {1280, 960, 70, 75, 48, 63, 40, 77},
  };
  constexpr uint32_t kInk = 0xAAAAAA, kPaper = 0x000000;  // registers 7 and 0 at power on
  for (const Case& c : cases)
    for (bool shown : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << c.width << " x " << c.height << (shown ? "" : " hidden"));
      frontend::ScreenTracker tracker;
      tracker.look(c.height, shown);
      std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height, 0x123456);
      tracker.compose({0, c.height}, pixels.data(), c.width, c.height, c.width);
      // The blank cell, a row above and below it and a column right of it (row 0
      // and 2 and column 4 are blank too): lit exactly where the cursor is.
      for (int y = c.cellTop - 1; y <= c.cellBottom + 1; ++y)
        for (int x = c.firstColumn; x <= c.lastColumn + 1; ++x) {
          bool cursor =
              shown && y >= c.firstRow && y <= c.lastRow && x >= c.firstColumn && x <= c.lastColumn;
          ASSERT_EQ(pixels[static_cast<size_t>(y) * c.width + x], cursor ? kInk : kPaper)
              << x << ", " << y;
        }
    }
}

TEST(Composer, BelowItsSizeTheTextScreenIsTheMeanOfWhatEachPixelCovers) {
  // The cursor of the test above at 533 x 400: in units of 1/400 of a row of the
  // 480, output row y spans [480y, 480y + 480) and row j of the 480 [400j, 400j +
  // 400); the cursor is rows 35..37 of the 480. Row 29 takes 80 of row 34 and
  // 400 of row 35, row 30 400 of 36 and 80 of 37, row 31 320 of 37 and 160 of 38.
  // In 1/533 of a column, x spans [640x, 640x + 640) and the cursor's columns
  // 24..31 [12792, 17056): x = 20 all, x = 26 416 of 640, x = 27 none. The ink
  // (170 a channel) by its share of 640 * 480, paper 0, rounded:
  //   (20, 30): 170    (20, 29): 170 * 256000 / 307200 = 141.67 -> 142
  //   (26, 30): 170 * 199680 / 307200 = 110.5 -> 111    (26, 31): 73.67 -> 74
  writeTwoLines();
  struct Case {
    int x, y;
    uint32_t level;  // of each channel
  };
  const Case cases[] = {{20, 30, 170}, {20, 29, 142}, {26, 30, 111}, {26, 31, 74},
                        {27, 30, 0},   {20, 28, 0},   {20, 32, 0}};
  for (bool shown : {true, false}) {
    frontend::ScreenTracker tracker;
    tracker.look(400, shown);
    std::vector<uint32_t> pixels(533 * 400, 0x123456);
    tracker.compose({0, 400}, pixels.data(), 533, 400, 533);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << (shown ? "" : " hidden"));
      const uint32_t level = shown ? c.level : 0;
      EXPECT_EQ(pixels[static_cast<size_t>(c.y) * 533 + c.x], level << 16 | level << 8 | level);
    }
  }
}

TEST(Composer, ThePictureTakesTheLargestWholeMultipleUnlessTheWindowIsTrimmed) {
  // The largest 4:3 rectangle in the window, w x w * 3 / 4 or h * 4 / 3 x h; then m
  // whole times 640 x 480 unless w falls short of (m + 1) * 640 by at most
  // (m + 1) * 640 / 25 (51 pixels short of 1280, 76 of 1920). Centred, halves cut.
  struct Case {
    int width, height;
    frontend::Placement picture;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {700, 900, {30, 210, 640, 480}},     // 700 x 525 fits: once, letterboxed
      {1216, 912, {288, 216, 640, 480}},   // 64 short of 1280: once, centred
      {1228, 921, {294, 220, 640, 480}},   // 52 short
      {1229, 922, {0, 0, 1229, 921}},      // 51 short: trimmed, the whole 4:3 fit
      {1229, 921, {0, 0, 1229, 921}},      // 921 = 1229 * 3 / 4: the fit is by width
      {1280, 940, {13, 0, 1253, 940}},     // 940 * 4 / 3 = 1253, 27 short
      {1850, 1388, {0, 0, 1850, 1387}},    // 70 short of 1920: trimmed
      {1920, 1080, {320, 60, 1280, 960}},  // 1440 x 1080 fits: twice
      {2000, 1000, {360, 20, 1280, 960}},  // 1333 x 1000 fits: twice
      {600, 450, {0, 0, 600, 450}},        // below 640 x 480: the fit itself
      {639, 1000, {0, 260, 639, 479}},     // a pixel short of once
      {1000, 400, {233, 0, 533, 400}},     // 400 * 4 / 3 = 533
      {1, 1, {0, 0, 1, 0}},
      {0, 480, {}},
      {640, 0, {}},
      {-640, 480, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const frontend::Placement placed = frontend::placePicture(c.width, c.height);
    EXPECT_EQ(placed, c.picture) << placed.x << "," << placed.y << " " << placed.width << " x "
                                 << placed.height;
  }
}

// A window that redraws only the rows each look reports, from the first look on.
class RefreshedWindow {
 public:
  RefreshedWindow(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0xDEAD) {}
  std::vector<std::pair<int, int>> refresh() {
    std::vector<std::pair<int, int>> runs;
    const frontend::Changes changes = tracker_.look(height_, false);
    for (int i = 0; i < changes.count; ++i) {
      tracker_.compose(changes.rows[i], pixels_.data(), width_, height_, width_);
      runs.emplace_back(changes.rows[i].first, changes.rows[i].last);
    }
    return runs;
  }
  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  int width_, height_;
  frontend::ScreenTracker tracker_;
  std::vector<uint32_t> pixels_;
};

TEST(Composer, ManyAreasChangedInOneLookAreAllRedrawn) {
  // Rows r of display memory, two scan lines each at power on: scan lines 2r and
  // 2r + 1, which rows ceil(2r * 1.2) up to ceil((2r + 2) * 1.2) of 480 show.
  //   r = 10: 24..27, 50: 120..123, 90: 216..219, 130: 312..315, 170: 408..411;
  //   r = 0: 0..3, 20: 48..51, 41: 99..101, 62: 149..152, 199: 478..480.
  // At most four runs are reported: the last takes in the rest, 312..411.
  struct Case {
    const char* what;
    std::vector<int> rows;                  // rows of display memory written
    std::vector<std::pair<int, int>> runs;  // at 640 x 480
  };
  const Case cases[] = {
      {"one", {50}, {{120, 123}}},
      {"four", {10, 50, 90, 130}, {{24, 27}, {120, 123}, {216, 219}, {312, 315}}},
      {"five", {10, 50, 90, 130, 170}, {{24, 27}, {120, 123}, {216, 219}, {312, 411}}},
      {"the top and the bottom", {0, 199}, {{0, 3}, {478, 480}}},
      {"nine", {0, 20, 41, 62, 83, 104, 125, 146, 199}, {{0, 3}, {48, 51}, {99, 101}, {149, 480}}},
  };
  for (const Case& c : cases)
    for (auto [width, height] : {std::pair{kWidth, kHeight}, {1253, 940}, {533, 400}}) {
      SCOPED_TRACE(::testing::Message() << c.what << " at " << width << " x " << height);
      pc::powerOn();
      setVideoMode(0x13);
      for (uint16_t offset = 0; offset < 64000; ++offset)
        pc::bus::writeVideo(offset, static_cast<uint8_t>(offset * 7 / 320));
      RefreshedWindow window(width, height);
      window.refresh();
      for (size_t i = 0; i < c.rows.size(); ++i) {
        const auto offset = static_cast<uint16_t>(c.rows[i] * 320 + 5 * i);
        pc::bus::writeVideo(offset, pc::probes::videoByte(offset) ^ 0x80);
      }
      const auto runs = window.refresh();
      if (width == kWidth) {
        EXPECT_EQ(runs, c.runs);
      }
      // What the window shows: the monitor's picture, nearest pixel at any size.
      const std::vector<uint32_t> picture = test::monitorPicture(pc::graphicsPicture());
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(window.pixels()[static_cast<size_t>(y) * width + x],
                    picture[y * kHeight / height * kWidth + x * kWidth / width])
              << x << ", " << y;
    }
}

// The CRT controller's maximum scan line register: bits 0-4 are the scan lines a
// row of display memory takes less one, bit 7 doubles each. Row r of display
// memory holds the value r here, and register v the levels (v % 64, v / 64, 0),
// so each pixel tells the row it shows. Row y of 480 shows scan line y * 5 / 6:
// y = 10, 100, 239 show lines 8, 83, 199.
TEST(Composer, EachRowOfDisplayMemoryTakesTheScanLinesTheCrtControllerSays) {
  struct Case {
    uint8_t maximumScanLine;
    int rowsAt[4];  // the row of display memory shown at y = 0, 10, 100, 239
  };
  const Case cases[] = {
      {0x00, {0, 8, 83, 199}},  // one line a row
      {0x01, {0, 4, 41, 99}},   // two
      {0x80, {0, 4, 41, 99}},   // one, doubled
      {0x03, {0, 2, 20, 49}},   // four
      {0x81, {0, 2, 20, 49}},   // two, doubled
      {0x07, {0, 1, 10, 24}},   // eight
  };
  const int ys[4] = {0, 10, 100, 239};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "maximum scan line " << int(c.maximumScanLine));
    pc::powerOn();
    setVideoMode(0x13);
    outPort(0x3C8, 0);
    for (int v = 0; v < 256; ++v)
      for (int level : {v % 64, v / 64, 0}) outPort(0x3C9, static_cast<uint8_t>(level));
    for (uint16_t offset = 0; offset < 64000; ++offset)
      pc::bus::writeVideo(offset, static_cast<uint8_t>(offset / 320));
    outPort(0x3D4, 9);
    outPort(0x3D5, c.maximumScanLine);
    frontend::ScreenTracker tracker;
    tracker.look(kHeight, false);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    tracker.compose({0, kHeight}, pixels.data(), kWidth, kHeight, kWidth);
    for (int i = 0; i < 4; ++i) {
      const int row = c.rowsAt[i];
      const pc::Colour shown{static_cast<uint8_t>(row % 64), static_cast<uint8_t>(row / 64), 0};
      EXPECT_EQ(pixels[ys[i] * kWidth + 7], test::dacRgb(shown)) << "y = " << ys[i];
    }
  }
}

// After forget (the window lost what it showed) the next look reports every row.
TEST(Composer, AfterForgetTheNextLookRedrawsEverything) {
  writeTwoLines();
  frontend::ScreenTracker tracker;
  tracker.look(kHeight, false);
  EXPECT_TRUE(tracker.look(kHeight, false).empty());
  tracker.forget();
  const frontend::Changes changes = tracker.look(kHeight, false);
  ASSERT_EQ(changes.count, 1);
  EXPECT_EQ(changes.rows[0].first, 0);
  EXPECT_EQ(changes.rows[0].last, kHeight);
}

}  // namespace
