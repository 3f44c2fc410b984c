// The window tests' matcher of captures to frames, on captures made up here: no
// display needed.
#include "tests/window/torn_frames.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "frontend/monitor_picture.h"
#include "tests/frontend/monitor_reference.h"
#include "tools/record/zoom_session.h"

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

// Frames 10 and 11 of the sample as the monitor composes them.
std::vector<std::vector<uint32_t>> framesTenAndEleven() {
  std::vector<std::vector<uint32_t>> frames;
  record::ZoomSession session;
  session.standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  session.frames = {10, 11};
  session.onFrame = [&](uint32_t) {
    frames.push_back(test::monitorPicture(pc::graphicsPicture()));
  };
  session.run({kSample});
  ::close(session.standardOutput);
  return frames;
}

TEST(TornFrames, ATearAnywhereIsAFrameAndAWrongPixelIsNot) {
  const auto frames = framesTenAndEleven();
  ASSERT_EQ(frames.size(), 2u);
  const int width = frontend::kWidth;
  // Frame 11 drawn down to the middle of row 250, frame 10 below.
  std::vector<uint32_t> torn = frames[1];
  std::copy(frames[0].begin() + 250 * width + 300, frames[0].end(),
            torn.begin() + 250 * width + 300);
  // The window's copy overtaken by the drawing: frame 11 again from row 400.
  std::vector<uint32_t> overtaken = torn;
  std::copy(frames[1].begin() + 400 * width, frames[1].end(), overtaken.begin() + 400 * width);
  // ... and the drawing held up between two render rows: the last byte of row 60
  // of display memory (rows 288 to 292 on the monitor) holds a value of neither.
  for (int y = 288; y <= 292; ++y)
    overtaken[y * width + 638] = overtaken[y * width + 639] = 0x123456;
  std::vector<uint32_t> wrong = torn;
  wrong[10 * width + 5] ^= 0x010000;
  wrong[300 * width + 600] = frames[1][300 * width + 600] ^ frames[0][300 * width + 600] ^ 0xFFFFFF;

  auto shown = findShownFrames(kSample, {frames[0], torn, overtaken, wrong}, 20);
  EXPECT_EQ(shown[0].wrongPixels, 0);
  EXPECT_EQ(shown[0].bottom, 10u);
  EXPECT_EQ(shown[1].wrongPixels, 0);
  EXPECT_EQ(shown[1].top, 11u);
  EXPECT_EQ(shown[2].wrongPixels, 0);
  EXPECT_EQ(shown[2].rowsMidDraw, 1);
  EXPECT_EQ(shown[3].wrongPixels, 2);
}

}  // namespace
