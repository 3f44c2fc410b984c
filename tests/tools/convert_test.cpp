// vistador-convert: images in, pictures and palettes out that the program shows
// in the image's colours; and the ways it refuses.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/program_state.h"
#include "app/short_string.h"
#include "assets/image_file.h"
#include "assets/palette_file.h"
#include "assets/texture_buffer.h"
#include "machine/probes.h"
#include "platform/bios_video.h"
#include "platform/ports.h"
#include "platform/video_memory.h"
#include "tests/tools/tool_runs.h"
#include "tools/convert/pipeline/dac_quantiser.h"
#include "tools/convert/pipeline/seamless_tile.h"
#include "tools/convert/pipeline/vistador_convert.h"

namespace {

using convert::shownLevel;

struct Levels {
  uint8_t red, green, blue;
  bool operator==(const Levels&) const = default;
  bool operator<(const Levels& other) const {
    return std::tie(red, green, blue) < std::tie(other.red, other.green, other.blue);
  }
};

// An image of 8-bit RGB pixels, written in any format through the image library.
struct Image {
  int width, height;
  std::vector<uint8_t> rgb;

  void set(int x, int y, Levels levels) {
    uint8_t* at = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    at[0] = shownLevel(levels.red);
    at[1] = shownLevel(levels.green);
    at[2] = shownLevel(levels.blue);
  }
  std::string write(const test::TempDir& dir, const std::string& name,
                    const std::string& format) const {
    Magick::Image image;
    image.read(static_cast<size_t>(width), static_cast<size_t>(height), "RGB",
               MagickCore::CharPixel, rgb.data());
    image.magick(format);
    if (format == "WEBP") image.defineValue("webp", "lossless", "true");
    if (format == "JPEG") image.quality(95);
    Magick::Blob blob;
    image.write(&blob);
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
    return path;
  }
};

Image blank(int width, int height) {
  return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0)};
}

// 256 DAC colours in blocks of 8 x 8 pixels: block c shows colour c.
Levels blockColour(int c) {
  return {static_cast<uint8_t>(c * 7 % 64), static_cast<uint8_t>((c * 13 + 5) % 64),
          static_cast<uint8_t>(c / 4 % 64)};
}
Image blocks() {
  Image image = blank(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) image.set(x, y, blockColour(x / 8 + 16 * (y / 8)));
  return image;
}

ShortString name(const std::string& path) {
  ShortString text{};
  appendText(text, path.data(), static_cast<uint16_t>(path.size()));
  return text;
}

// The 128 x 128 picture as the program's own loaders put it on the machine: the
// colour register each pixel shows.
std::vector<Levels> shownByTheProgram(const std::string& base) {
  pc::powerOn();
  resetProgramState();
  loadImage(name(base + ".vga"));
  loadPalette(name(base + ".pal"));
  std::vector<Levels> shown;
  for (size_t k = 0; k < 128 * 128; ++k) {
    pc::Colour colour = pc::colourRegister(TextureBuffer[k + 1]);
    shown.push_back({colour.red, colour.green, colour.blue});
  }
  return shown;
}

// The same picture as the simulated adapter shows it on the monitor, 8-bit RGB:
// the program's loaders fill the colour registers in mode 13h, and the texture's
// pixels are put at the top left of display memory.
std::vector<uint8_t> shownOnTheAdapter(const std::string& base) {
  pc::powerOn();
  setVideoMode(0x13);
  resetProgramState();
  loadImage(name(base + ".vga"));
  loadPalette(name(base + ".pal"));
  for (size_t k = 0; k < 128 * 128; ++k)
    VideoMemory[k / 128 * 320 + k % 128] = TextureBuffer[k + 1];
  const pc::GraphicsPicture picture = pc::graphicsPicture();
  const std::vector<uint8_t> monitor = pc::probes::rgbPixels(picture);
  std::vector<uint8_t> rgb;
  for (size_t y = 0; y < 128; ++y) {
    const uint8_t* line = &monitor[y * static_cast<size_t>(picture.scanLinesPerRow) * 320 * 3];
    rgb.insert(rgb.end(), line, line + 128 * 3);
  }
  return rgb;
}

tools::Run convertImage(const std::vector<std::string>& arguments) {
  return tools::run(VISTADOR_CONVERT_PATH, arguments);
}

class Convert : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }
  test::TempDir dir;
};

TEST_F(Convert, PicturesInDacColoursComeBackInTheirOwnColours) {
  struct Case {
    const char* format;
    std::vector<std::string> options;
  };
  const Case cases[] = {{"PNG", {}},
                        {"PNG", {"--dither", "floyd-steinberg"}},
                        {"PNG", {"--fit", "--dither=none"}},  // square already: nothing to pad
                        {"BMP", {}},
                        {"GIF", {}},
                        {"TIFF", {}},
                        {"PPM", {}},
                        {"TGA", {}},
                        {"WEBP", {"--dither", "floyd-steinberg"}}};
  const Image image = blocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + ::testing::PrintToString(c.options));
    test::TempDir folder;
    std::string path = image.write(folder, "in", c.format), base = folder.file("pic");
    std::vector<std::string> arguments{path, base};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    tools::Run converted = convertImage(arguments);
    ASSERT_EQ(converted.status, 0) << converted.errors;
    EXPECT_EQ(converted.output, "");

    std::string picture = tools::contents(base + ".vga");
    ASSERT_EQ(picture.size(), 16388u);
    EXPECT_EQ(picture.substr(0, 4), std::string(4, '\0'));
    ASSERT_EQ(tools::contents(base + ".pal").size(), 768u);
    std::vector<Levels> shown = shownByTheProgram(base);
    for (int k = 0; k < 128 * 128; ++k)
      ASSERT_EQ(shown[k], blockColour(k % 128 / 8 + 16 * (k / 128 / 8))) << "pixel " << k;
    EXPECT_EQ(tools::listing(folder.path()), (std::set<std::string>{"in", "pic.vga", "pic.pal"}));
  }
}

TEST_F(Convert, TheZoomShowsTheConvertedColours) {
  std::string base = dir.file("pic");
  ASSERT_EQ(convertImage({blocks().write(dir, "in.png", "PNG"), base}).status, 0);
  std::set<Levels> expected, seen;
  for (int c = 0; c < 256; ++c) expected.insert(blockColour(c));
  test::CapturedOutput output;
  record::ZoomSession session;
  session.standardOutput = output.descriptor();
  session.frames = {1};
  session.onFrame = [&](uint32_t) {
    pc::GraphicsPicture picture = pc::graphicsPicture();
    for (uint8_t pixel : picture.pixels) {
      const pc::Colour& colour = picture.colours[pixel];
      seen.insert({colour.red, colour.green, colour.blue});
    }
  };
  EXPECT_EQ(session.run({base}), 0);
  EXPECT_GT(seen.size(), 100u);
  for (const Levels& colour : seen) EXPECT_EQ(expected.count(colour), 1u);
}

TEST_F(Convert, TheSquareIsTheMiddleOrTheWholeImagePadded) {
  const Levels red{63, 0, 0}, green{0, 63, 0}, blue{0, 0, 63}, black{0, 0, 0};
  // Three bands across the longer side: a quarter red, a half green, a quarter blue.
  auto bands = [&](int width, int height) {
    Image image = blank(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        int along = width > height ? x * 4 / width : y * 4 / height;
        image.set(x, y, along == 0 ? red : along == 3 ? blue : green);
      }
    return image;
  };
  struct Sample {
    int x, y;
    Levels colour;
  };
  struct Case {
    int width, height;
    bool fit;
    std::vector<Sample> samples;  // well away from any edge the resampling softens
  };
  const Case cases[] = {
      {256, 128, false, {{4, 4, green}, {123, 64, green}, {64, 123, green}}},
      {128, 512, false, {{4, 4, green}, {64, 123, green}}},
      {256,
       128,
       true,
       {{64, 4, black}, {64, 123, black}, {8, 64, red}, {64, 64, green}, {119, 64, blue}}},
      {100,
       400,
       true,
       {{4, 64, black}, {123, 64, black}, {64, 8, red}, {64, 64, green}, {64, 119, blue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.fit ? " fit" : ""));
    test::TempDir folder;
    std::string base = folder.file("pic");
    std::vector<std::string> arguments{bands(c.width, c.height).write(folder, "in", "PNG"), base};
    if (c.fit) arguments.push_back("--fit");
    ASSERT_EQ(convertImage(arguments).status, 0);
    std::vector<Levels> shown = shownByTheProgram(base);
    for (const Sample& sample : c.samples)
      EXPECT_EQ(shown[sample.y * 128 + sample.x], sample.colour) << sample.x << ", " << sample.y;
  }
}

TEST_F(Convert, TileMakesOppositeEdgesMeet) {
  // Dark to light left to right, and red rising top to bottom: hard seams.
  Image image = blank(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      image.set(
          x, y,
          {static_cast<uint8_t>(y / 2), static_cast<uint8_t>(x / 2), static_cast<uint8_t>(x / 2)});
  std::string path = image.write(dir, "in.png", "PNG");
  // The largest step in green across the seam between columns 127 and 0, and in
  // red between rows 127 and 0.
  auto seams = [&](const std::vector<std::string>& options) {
    test::TempDir folder;
    std::vector<std::string> arguments{path, folder.file("pic"), "--force"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    EXPECT_EQ(convertImage(arguments).status, 0);
    std::vector<Levels> shown = shownByTheProgram(folder.file("pic"));
    int across = 0, down = 0;
    for (int i = 0; i < 128; ++i) {
      across = std::max(across, std::abs(shown[i * 128 + 127].green - shown[i * 128].green));
      down = std::max(down, std::abs(shown[127 * 128 + i].red - shown[i].red));
    }
    return std::pair{across, down};
  };
  auto [across, down] = seams({});
  EXPECT_GE(across, 50);
  EXPECT_GE(down, 50);
  for (const char* dither : {"none", "floyd-steinberg"}) {
    SCOPED_TRACE(dither);
    auto [tiledAcross, tiledDown] = seams({"--tile", "--dither", dither});
    EXPECT_LE(tiledAcross, 6);
    EXPECT_LE(tiledDown, 6);
  }
}

TEST_F(Convert, ErrorsSayWhyAndLeaveEverythingAsItWas) {
  const std::string picture(16388, 'v'), palette(768, 'p');
  const std::string png = tools::contents(blocks().write(dir, "source.png", "PNG"));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;         // IMAGE is "in.png" in the folder, BASE "pic"
    std::map<std::string, std::string> before;  // files there first; "/" a folder
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"no image", {"missing.png", "pic"}, {}, 66, "cannot read "},
      {"a folder", {"sub", "pic"}, {{"sub", "/"}}, 66, "it is a folder"},
      {"text", {"notes.txt", "pic"}, {{"notes.txt", "just words\n"}}, 65, "not an image"},
      {"empty", {"empty.png", "pic"}, {{"empty.png", ""}}, 65, "not an image"},
      {"cut short", {"cut.png", "pic"}, {{"cut.png", png.substr(0, 200)}}, 65, "cut.png: "},
      {"no such folder", {"in.png", "nowhere/pic"}, {}, 73, "cannot write "},
      {"picture there", {"in.png", "pic"}, {{"pic.vga", picture}}, 73, "exists (--force"},
      {"palette there", {"in.png", "pic"}, {{"pic.pal", palette}}, 73, "pic.pal exists"},
      // Replacing the pair fails at the palette: the old picture stays.
      {"palette a folder",
       {"in.png", "pic", "--force"},
       {{"pic.vga", picture}, {"pic.pal", "/"}},
       73,
       "it is a folder"},
      {"bad dithering", {"in.png", "pic", "--dither", "ordered"}, {}, 64, "unknown dithering"},
      {"one name", {"in.png"}, {}, 64, "needs IMAGE and BASE"},
      {"unknown option", {"in.png", "pic", "--fast"}, {}, 64, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    folder.write("in.png", test::Bytes(png.begin(), png.end()));
    for (const auto& [file, bytes] : c.before) {
      if (bytes == "/")
        std::filesystem::create_directory(folder.file(file));
      else
        folder.write(file, test::Bytes(bytes.begin(), bytes.end()));
    }
    std::set<std::string> names = tools::listing(folder.path());
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument[0] == '-' ? argument : folder.file(argument));
    tools::Run outcome = convertImage(arguments);
    EXPECT_EQ(outcome.status, c.status);
    // One line first that says why.
    std::string first = outcome.errors.substr(0, outcome.errors.find('\n'));
    EXPECT_EQ(first.rfind("vistador-convert: ", 0), 0u) << outcome.errors;
    EXPECT_NE(first.find(c.says), std::string::npos) << outcome.errors;
    EXPECT_EQ(tools::listing(folder.path()), names);
    for (const auto& [file, bytes] : c.before)
      if (bytes != "/") {
        EXPECT_EQ(tools::contents(folder.file(file)), bytes) << file;
      }
  }
}

TEST_F(Convert, ForceReplacesBothFiles) {
  std::string base = dir.file("pic");
  dir.write("pic.vga", test::Bytes(16388, 9));
  dir.write("pic.pal", test::Bytes(768, 9));
  tools::Run outcome = convertImage({blocks().write(dir, "in.png", "PNG"), base + ".vga", "--force",
                                     "--preview", dir.file("look.png")});
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("pic.vga and "), std::string::npos);
  std::vector<Levels> shown = shownByTheProgram(base);
  EXPECT_EQ(shown[0], blockColour(0));
  EXPECT_EQ(shown[128 * 128 - 1], blockColour(255));
  EXPECT_EQ(tools::listing(dir.path()),
            (std::set<std::string>{"in.png", "pic.vga", "pic.pal", "look.png"}));
  // The preview: the picture as the simulated adapter shows it, each pixel 2 x 2.
  png_uint_32 width = 0, height = 0;
  std::vector<uint8_t> preview = tools::readRgbPng(dir.file("look.png"), width, height);
  ASSERT_EQ(width, 256u);
  ASSERT_EQ(height, 256u);
  const std::vector<uint8_t> adapter = shownOnTheAdapter(base);
  for (size_t y = 0; y < 256; ++y)
    for (size_t x = 0; x < 256; ++x)
      for (size_t channel = 0; channel < 3; ++channel)
        ASSERT_EQ(preview[(y * 256 + x) * 3 + channel],
                  adapter[(y / 2 * 128 + x / 2) * 3 + channel])
            << x << ", " << y;
}

// A web page hands the library the pixels its browser decoded: from the same
// pixels the library gives the command line's files, byte for byte.
TEST_F(Convert, TheLibraryGivesTheCommandLinesBytesFromTheSamePixels) {
  Image photo = blank(300, 170);
  for (int y = 0; y < photo.height; ++y)
    for (int x = 0; x < photo.width; ++x) {
      uint8_t* at = &photo.rgb[(static_cast<size_t>(y) * photo.width + x) * 3];
      at[0] = static_cast<uint8_t>(x * 255 / 299);
      at[1] = static_cast<uint8_t>((x * y) % 251);
      at[2] = static_cast<uint8_t>(y * 3 % 256);
    }
  std::string path = photo.write(dir, "in.png", "PNG");
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < photo.rgb.size(); i += 3)
    rgba.insert(rgba.end(), {photo.rgb[i], photo.rgb[i + 1], photo.rgb[i + 2], 255});
  struct Case {
    std::vector<std::string> options;
    int flags;
  };
  const Case cases[] = {
      {{}, 0},
      {{"--fit", "--tile", "--dither", "floyd-steinberg"},
       VISTADOR_CONVERT_FIT | VISTADOR_CONVERT_TILE | VISTADOR_CONVERT_DITHER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    test::TempDir folder;
    std::vector<std::string> arguments{path, folder.file("pic"), "--preview",
                                       folder.file("look.png")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(convertImage(arguments).status, 0);
    std::string picture(VISTADOR_CONVERT_PICTURE_BYTES, '?'),
        palette(VISTADOR_CONVERT_PALETTE_BYTES, '?');
    std::vector<uint8_t> preview(VISTADOR_CONVERT_PREVIEW_BYTES);
    int colours = vistador_convert_pixels(
        rgba.data(), photo.width, photo.height, c.flags, reinterpret_cast<uint8_t*>(picture.data()),
        reinterpret_cast<uint8_t*>(palette.data()), preview.data());
    EXPECT_GT(colours, 200);
    EXPECT_EQ(picture, tools::contents(folder.file("pic.vga")));
    EXPECT_EQ(palette, tools::contents(folder.file("pic.pal")));
    png_uint_32 width = 0, height = 0;
    EXPECT_EQ(preview, tools::readRgbPng(folder.file("look.png"), width, height));
  }
}

TEST(ConvertLibrary, RefusesWhatItCannotConvertAndWritesNothing) {
  const uint8_t pixel[4] = {1, 2, 3, 255};
  uint8_t picture[VISTADOR_CONVERT_PICTURE_BYTES] = {7}, palette[VISTADOR_CONVERT_PALETTE_BYTES];
  struct Case {
    const uint8_t* rgba;
    int width, height, flags;
    uint8_t* out;
    int result;
  };
  const Case cases[] = {
      {pixel, 1, 1, 0, picture, 1},
      {nullptr, 1, 1, 0, picture, VISTADOR_CONVERT_BAD_ARGUMENTS},
      {pixel, 1, 1, 0, nullptr, VISTADOR_CONVERT_BAD_ARGUMENTS},
      {pixel, 0, 1, 0, picture, VISTADOR_CONVERT_BAD_ARGUMENTS},
      {pixel, 1, -1, 0, picture, VISTADOR_CONVERT_BAD_ARGUMENTS},
      {pixel, 1, 1, 8, picture, VISTADOR_CONVERT_BAD_ARGUMENTS},
      {pixel, VISTADOR_CONVERT_MAX_SIDE + 1, 1, 0, picture, VISTADOR_CONVERT_TOO_LARGE},
      {pixel, 10000, 10000, 0, picture, VISTADOR_CONVERT_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " flags " << c.flags);
    picture[4] = 99;
    EXPECT_EQ(vistador_convert_pixels(c.rgba, c.width, c.height, c.flags, c.out, palette, nullptr),
              c.result);
    EXPECT_EQ(picture[4], c.result > 0 ? 0 : 99);
  }
}

// The palette entry's levels of the picture's pixel (x, y).
std::array<uint8_t, 3> levelsAt(const std::string& picture, const std::string& palette, int x,
                                int y) {
  const size_t entry = static_cast<uint8_t>(picture[4 + static_cast<size_t>(y) * 128 + x]);
  return {static_cast<uint8_t>(palette[entry * 3]), static_cast<uint8_t>(palette[entry * 3 + 1]),
          static_cast<uint8_t>(palette[entry * 3 + 2])};
}

// Resampled, an even colour stays that colour at any size, and --fit pads the
// square with black around the image's own shape.
TEST(ConvertLibrary, AnEvenColourStaysEvenAtAnySizeAndFitPadsWithBlack) {
  const std::array<uint8_t, 3> teal{10, 40, 33}, black{0, 0, 0};  // DAC levels
  struct Case {
    int width, height;
    bool fit;
    int x0, y0, x1, y1;  // where the image lies in the square; black around it
  };
  const Case cases[] = {
      {1, 1, false, 0, 0, 128, 128},     {3, 1000, false, 0, 0, 128, 128},
      {1000, 3, false, 0, 0, 128, 128},  {129, 129, false, 0, 0, 128, 128},
      {500, 500, false, 0, 0, 128, 128}, {1000, 3, true, 0, 63, 128, 64},
      {300, 150, true, 0, 32, 128, 96},  {64, 127, true, 31, 0, 96, 128},  // 64.5 wide, rounded up
      {50, 100, true, 32, 0, 96, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.fit ? " fit" : ""));
    std::vector<uint8_t> rgba;
    for (int k = 0; k < c.width * c.height; ++k)
      rgba.insert(rgba.end(), {shownLevel(teal[0]), shownLevel(teal[1]), shownLevel(teal[2]), 255});
    std::string picture(VISTADOR_CONVERT_PICTURE_BYTES, '?'),
        palette(VISTADOR_CONVERT_PALETTE_BYTES, '?');
    vistador_convert_pixels(rgba.data(), c.width, c.height, c.fit ? VISTADOR_CONVERT_FIT : 0,
                            reinterpret_cast<uint8_t*>(picture.data()),
                            reinterpret_cast<uint8_t*>(palette.data()), nullptr);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        ASSERT_EQ(levelsAt(picture, palette, x, y), inside ? teal : black) << x << ", " << y;
      }
  }
}

// Shrinking mixes light, not numbers: black and white pixels in a fine
// checkerboard become the grey of half the light, sRGB 187.5 (DAC level 46), not
// the 127.5 (level 31 or 32) of their mean value.
TEST(ConvertLibrary, ResamplingMixesLight) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t v = (x + y) % 2 ? 255 : 0;
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  std::string picture(VISTADOR_CONVERT_PICTURE_BYTES, '?'),
      palette(VISTADOR_CONVERT_PALETTE_BYTES, '?');
  vistador_convert_pixels(rgba.data(), 256, 256, 0, reinterpret_cast<uint8_t*>(picture.data()),
                          reinterpret_cast<uint8_t*>(palette.data()), nullptr);
  const std::array<uint8_t, 3> grey{46, 46, 46};
  for (int y = 8; y < 120; ++y)
    for (int x = 8; x < 120; ++x)
      ASSERT_EQ(levelsAt(picture, palette, x, y), grey) << x << ", " << y;
}

// ---- The seamless edges -------------------------------------------------------

// How much of the mirror image each of the first columns takes, a fifth of 20
// being 4: half at the edge, then a smooth fade, 3t^2 - 2t^3 at t = d / 4, worked
// out by hand.
TEST(SeamlessTile, BlendsAFifthFromEachEdgeWithItsMirrorImageFadingSmoothly) {
  const float share[] = {0.5f, 0.421875f, 0.25f, 0.078125f};
  constexpr int kSize = 20;
  // Red rises across, green down; blue stays.
  std::vector<convert::Rgb> pixels;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) pixels.push_back({10.0f * x, 10.0f * y, 100.0f});
  const std::vector<convert::Rgb> before = pixels;
  convert::makeSeamless(pixels, kSize);
  // A channel that changes along one axis only: across the band it moves towards
  // its mirror value by the share of its distance from the nearer edge.
  auto expected = [&](int at) {
    int fromEdge = std::min(at, kSize - 1 - at);
    float s = fromEdge < 4 ? share[fromEdge] : 0.0f;
    return 10.0f * at + (10.0f * (kSize - 1 - at) - 10.0f * at) * s;
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const convert::Rgb& p = pixels[static_cast<size_t>(y * kSize + x)];
      ASSERT_NEAR(p.red, expected(x), 1e-3) << x << ", " << y;
      ASSERT_NEAR(p.green, expected(y), 1e-3) << x << ", " << y;
      ASSERT_EQ(p.blue, 100.0f);
      if (x >= 4 && x < kSize - 4 && y >= 4 && y < kSize - 4) {
        ASSERT_EQ(p.red, before[static_cast<size_t>(y * kSize + x)].red);  // the middle untouched
        ASSERT_EQ(p.green, before[static_cast<size_t>(y * kSize + x)].green);
      }
    }
  // Opposite edges meet: half and half is the same colour from either side.
  EXPECT_EQ(pixels[0].red, pixels[kSize - 1].red);
  EXPECT_FLOAT_EQ(pixels[0].red, 95.0f);

  // At the picture's own size the band is 25 columns: the 26th from each edge
  // keeps its colour, the 25th does not.
  std::vector<convert::Rgb> picture;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) picture.push_back({2.0f * x, 0.0f, 0.0f});
  convert::makeSeamless(picture, 128);
  for (int x : {25, 102}) EXPECT_EQ(picture[static_cast<size_t>(64 * 128 + x)].red, 2.0f * x) << x;
  for (int x : {24, 103}) EXPECT_NE(picture[static_cast<size_t>(64 * 128 + x)].red, 2.0f * x) << x;
}

// ---- The quantiser itself ------------------------------------------------------

// What a 6-bit level shows on the 8-bit scale, worked out by hand from the DAC:
// the level's six bits, then its top two bits again.
TEST(DacLevels, TheConverterAndTheAdapterShowEachLevelAsTheDacDoes) {
  const std::pair<uint8_t, uint8_t> pairs[] = {{0, 0},    {1, 4},    {2, 8},    {15, 60},
                                               {16, 65},  {31, 125}, {32, 130}, {47, 190},
                                               {48, 195}, {62, 251}, {63, 255}};
  for (auto [level, shown] : pairs) {
    SCOPED_TRACE(static_cast<int>(level));
    EXPECT_EQ(convert::shownLevel(level), shown);
    EXPECT_EQ(convert::nearestLevel(shown), level);
    // Through the adapter's ports, on to the monitor.
    pc::powerOn();
    setVideoMode(0x13);
    outPort(0x3C8, 0);
    for (int channel = 0; channel < 3; ++channel) outPort(0x3C9, level);
    VideoMemory[0] = 0;
    const std::vector<uint8_t> monitor = pc::probes::rgbPixels(pc::graphicsPicture());
    EXPECT_EQ(monitor[0], shown);
    EXPECT_EQ(monitor[1], shown);
    EXPECT_EQ(monitor[2], shown);
  }
}

TEST(Quantiser, NearestLevelIsTheDacLevelShownClosest) {
  for (int value = 0; value <= 255; ++value) {
    int best = 0;
    for (int level = 1; level < 64; ++level)
      if (std::abs(shownLevel(static_cast<uint8_t>(level)) - value) <
          std::abs(shownLevel(static_cast<uint8_t>(best)) - value))
        best = level;
    ASSERT_EQ(convert::nearestLevel(static_cast<float>(value)), best) << value;
  }
  EXPECT_EQ(convert::nearestLevel(-20.0f), 0);
  EXPECT_EQ(convert::nearestLevel(300.0f), 63);
}

// A smooth picture of 16,384 colours, far more than the registers hold.
std::vector<convert::Rgb> gradient() {
  std::vector<convert::Rgb> pixels;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      pixels.push_back({x * 2.0f, y * 2.0f, static_cast<float>((x + y) % 256)});
  return pixels;
}

convert::Rgb shownColour(const convert::IndexedPicture& picture, size_t k) {
  const uint8_t* levels = &picture.levels[picture.pixels[k] * 3u];
  return {static_cast<float>(shownLevel(levels[0])), static_cast<float>(shownLevel(levels[1])),
          static_cast<float>(shownLevel(levels[2]))};
}

// The mean difference per channel between the wanted and the shown colours,
// pixel by pixel and over blocks of 4 x 4 pixels, where dithering should show.
std::pair<double, double> meanErrors(const convert::IndexedPicture& picture,
                                     const std::vector<convert::Rgb>& wanted) {
  double pixelError = 0, blockError = 0;
  for (size_t k = 0; k < wanted.size(); ++k) {
    convert::Rgb shown = shownColour(picture, k);
    pixelError += std::fabs(shown.red - wanted[k].red) + std::fabs(shown.green - wanted[k].green) +
                  std::fabs(shown.blue - wanted[k].blue);
  }
  for (int by = 0; by < 128; by += 4)
    for (int bx = 0; bx < 128; bx += 4) {
      double sum[3] = {0, 0, 0};
      for (int y = by; y < by + 4; ++y)
        for (int x = bx; x < bx + 4; ++x) {
          size_t k = static_cast<size_t>(y) * 128 + x;
          convert::Rgb shown = shownColour(picture, k);
          sum[0] += shown.red - wanted[k].red;
          sum[1] += shown.green - wanted[k].green;
          sum[2] += shown.blue - wanted[k].blue;
        }
      blockError += (std::fabs(sum[0]) + std::fabs(sum[1]) + std::fabs(sum[2])) / 16;
    }
  return {pixelError / wanted.size() / 3, blockError / (32 * 32) / 3};
}

TEST(Quantiser, ManyColoursBecomeAtMost256CloseDacColours) {
  const std::vector<convert::Rgb> wanted = gradient();
  convert::IndexedPicture plain = convert::quantise(wanted, 128, 128, convert::Dither::none, false);
  convert::IndexedPicture dithered =
      convert::quantise(wanted, 128, 128, convert::Dither::floydSteinberg, false);
  for (const convert::IndexedPicture* picture : {&plain, &dithered}) {
    EXPECT_GT(picture->coloursUsed, 200);
    EXPECT_LE(picture->coloursUsed, 256);
    std::set<Levels> entries;
    for (int entry = 0; entry < 256; ++entry) {
      const uint8_t* levels = &picture->levels[entry * 3];
      EXPECT_LE(std::max({levels[0], levels[1], levels[2]}), 63);
      if (entry < picture->coloursUsed) entries.insert({levels[0], levels[1], levels[2]});
    }
    EXPECT_EQ(entries.size(), static_cast<size_t>(picture->coloursUsed));  // no entry twice
    for (uint8_t pixel : picture->pixels) ASSERT_LT(pixel, picture->coloursUsed);
  }
  auto [plainPixel, plainBlock] = meanErrors(plain, wanted);
  auto [ditheredPixel, ditheredBlock] = meanErrors(dithered, wanted);
  // Well within what an even 6 x 6 x 6 cube of colours would give (about 12 a
  // channel): the palette follows where the picture's colours are.
  EXPECT_LT(plainPixel, 5.0);
  EXPECT_LT(ditheredPixel, 7.0);
  // Dithering trades each pixel's error for the right colour on average.
  EXPECT_LT(ditheredBlock, plainBlock * 0.5);
}

}  // namespace
