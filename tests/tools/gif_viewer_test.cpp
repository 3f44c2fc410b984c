// The recorder's animations as a viewer shows them: each frame composed in
// colours over what the frames before it left, its disposal and colour table
// applied, must be the picture the program drew, pixel for pixel.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <map>

#include "tests/tools/strict_gif.h"
#include "tests/tools/tool_runs.h"
#include "tools/record/frame_picture.h"
#include "tools/record/gif_file.h"

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

// What a viewer shows where nothing was drawn, or what a disposal cleared: the
// page behind, never one of a GIF's colours.
constexpr uint32_t kNothing = 0xFF000000;

// Each frame of a GIF as 0xRRGGBB pixels on its logical screen.
struct ShownGif {
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> frames;
};

// Decodes with giflib and composes as a viewer does: a frame's rectangle in its
// own colour table (else the screen's), its transparent colour, if any, leaving
// what is under it; then its disposal before the next: left (0, 1), cleared (2)
// or put back as before the frame (3). The tests' strict decoder must show the
// same.
ShownGif viewGif(const std::string& path) {
  ShownGif shown;
  const test::StrictGif strict = test::readStrictGif(path);
  EXPECT_EQ(strict.fault, "") << path;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return shown;
  if (DGifSlurp(gif) == GIF_OK) {
    shown.width = gif->SWidth;
    shown.height = gif->SHeight;
    std::vector<uint32_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight, kNothing);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& desc = image.ImageDesc;
      GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
      DGifSavedExtensionToGCB(gif, i, &control);
      const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
      const std::vector<uint32_t> before = canvas;
      for (int y = 0; y < desc.Height; ++y)
        for (int x = 0; x < desc.Width; ++x) {
          const int index = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
          const int cx = desc.Left + x, cy = desc.Top + y;
          if (index == control.TransparentColor || cx >= shown.width || cy >= shown.height)
            continue;
          const GifColorType colour =
              map != nullptr && index < map->ColorCount ? map->Colors[index] : GifColorType{};
          canvas[static_cast<size_t>(cy) * shown.width + cx] =
              static_cast<uint32_t>(colour.Red) << 16 | colour.Green << 8 | colour.Blue;
        }
      shown.frames.push_back(canvas);
      if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
      if (control.DisposalMode == DISPOSE_BACKGROUND)
        for (int y = desc.Top; y < std::min(desc.Top + desc.Height, shown.height); ++y)
          for (int x = desc.Left; x < std::min(desc.Left + desc.Width, shown.width); ++x)
            canvas[static_cast<size_t>(y) * shown.width + x] = kNothing;
    }
  }
  DGifCloseFile(gif, &error);
  EXPECT_TRUE(strict.frames == shown.frames) << path;
  return shown;
}

// A frame's colour-register numbers in its registers' colours.
std::vector<uint32_t> inColours(const std::vector<uint8_t>& pixels,
                                const std::array<uint8_t, 768>& palette) {
  std::vector<uint32_t> rgb;
  for (uint8_t pixel : pixels)
    rgb.push_back(static_cast<uint32_t>(palette[pixel * 3u]) << 16 | palette[pixel * 3u + 1] << 8 |
                  palette[pixel * 3u + 2]);
  return rgb;
}

// How many of the shown frames differ from the frames drawn.
size_t framesShownWrong(const ShownGif& gif, const std::vector<std::vector<uint32_t>>& drawn) {
  size_t wrong = 0;
  for (size_t n = 0; n < drawn.size(); ++n)
    wrong += n >= gif.frames.size() || gif.frames[n] != drawn[n];
  return wrong + (gif.frames.size() > drawn.size() ? gif.frames.size() - drawn.size() : 0);
}

// Frames that change in each way a recording may: not at all, in one pixel, in
// a band, everywhere; in their registers alone, with or without pixels, and back
// to the first frame's registers.
std::vector<record::FramePicture> changingFrames() {
  record::FramePicture frame;
  frame.width = 40;
  frame.height = 30;
  frame.pixels.resize(40 * 30);
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>(i % 37);
  for (size_t i = 0; i < 768; ++i) frame.palette[i] = static_cast<uint8_t>(i * 5 / 3);
  const std::array<uint8_t, 768> first = frame.palette;
  std::vector<record::FramePicture> frames{frame};
  auto next = [&](auto change) {
    change();
    frames.push_back(frame);
  };
  next([] {});                                      // the same again
  next([&] { frame.pixels[0] = 200; });             // the top left pixel
  next([&] { frame.pixels[29 * 40 + 39] = 201; });  // the bottom right one
  next([&] {                                        // a band across the middle
    for (int x = 0; x < 40; ++x) frame.pixels[15 * 40 + x] = 7;
  });
  next([&] { frame.palette[7 * 3] ^= 0xFF; });  // register 7 alone
  next([&] {                                    // the first registers again, and a pixel
    frame.palette = first;
    frame.pixels[20 * 40 + 20] = 3;
  });
  next([&] { frame.palette[0] = 99; });  // register 0
  next([&] {                             // everything
    for (uint8_t& pixel : frame.pixels) pixel = static_cast<uint8_t>(pixel + 50);
  });
  next([] {});
  next([&] { frame.pixels[10 * 40 + 5] = 0; });
  return frames;
}

TEST(GifViewer, EachFrameShowsThePictureDrawnInItsOwnColours) {
  const std::vector<record::FramePicture> frames = changingFrames();
  std::vector<std::vector<uint32_t>> drawn;
  for (const record::FramePicture& frame : frames)
    drawn.push_back(inColours(frame.pixels, frame.palette));
  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(::testing::Message() << jobs << " jobs");
    test::TempDir dir;
    record::GifAnimation gif;
    std::string error;
    ASSERT_TRUE(gif.open(dir.file("a.gif"), 40, 30, jobs, error)) << error;
    for (size_t n = 0; n < frames.size(); ++n)
      ASSERT_TRUE(gif.add(frames[n], record::frameDelay(n, 35), error)) << error;
    ASSERT_TRUE(gif.finish(false, error)) << error;
    const ShownGif shown = viewGif(dir.file("a.gif"));
    EXPECT_EQ(shown.width, 40);
    EXPECT_EQ(shown.height, 30);
    EXPECT_EQ(framesShownWrong(shown, drawn), 0u);
    for (size_t n = 0; n < std::min(drawn.size(), shown.frames.size()); ++n)
      EXPECT_TRUE(shown.frames[n] == drawn[n]) << "frame " << n;
  }
}

// The zoom through the tool, at its own size and at 4:3: each pixel of a frame
// of w x h is the scan line's pixel under its centre, (x + 0.5) * 320 / w and
// (y + 0.5) * 400 / h, in its register's colour (each 6-bit level's bits, then its
// top two again).
TEST(GifViewer, TheRecordersZoomShowsTheFramesTheProgramDrew) {
  std::map<uint32_t, pc::GraphicsPicture> rendered;
  test::CapturedOutput output;
  record::ZoomSession session;
  session.standardOutput = output.descriptor();
  session.rangeFirst = 0;
  session.rangeLast = 30;
  session.onFrame = [&](uint32_t frame) { rendered[frame] = pc::graphicsPicture(); };
  ASSERT_EQ(session.run({kSample}), 0);
  for (auto [aspect, width, height] : {std::tuple{false, 320, 400}, {true, 320, 240}}) {
    SCOPED_TRACE(aspect ? "4:3" : "320 x 400");
    std::vector<std::vector<uint32_t>> drawn;
    for (const auto& [frame, picture] : rendered) {
      std::vector<uint32_t> pixels;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const int line = (2 * y + 1) * 400 / (2 * height),
                    column = (2 * x + 1) * 320 / (2 * width);
          const pc::Colour& c = picture.colours[picture.pixels[line * 320 + column]];
          auto level = [](uint8_t six) { return static_cast<uint32_t>(six << 2 | six >> 4); };
          pixels.push_back(level(c.red) << 16 | level(c.green) << 8 | level(c.blue));
        }
      drawn.push_back(std::move(pixels));
    }
    test::TempDir dir;
    std::vector<std::string> arguments{kSample, "--gif", dir.file("z.gif"), "--from", "0",
                                       "--to",  "30"};
    // The 4:3 picture is the default; the scan lines are asked for.
    if (!aspect) arguments.push_back("--scan-lines");
    const tools::Run run = tools::run(VISTADOR_RECORD_PATH, arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    const ShownGif shown = viewGif(dir.file("z.gif"));
    EXPECT_EQ(shown.width, width);
    EXPECT_EQ(shown.height, height);
    EXPECT_EQ(framesShownWrong(shown, drawn), 0u);
  }
}

}  // namespace
