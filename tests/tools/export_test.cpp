// vistador-record's exports: animated GIFs and indexed PNGs that hold exactly
// the frames the program draws, at the sizes asked for.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "machine/probes.h"
#include "tests/tools/strict_gif.h"
#include "tests/tools/tool_runs.h"
#include "tools/record/frame_picture.h"
#include "tools/record/gif_file.h"
#include "tools/record/gif_in_memory.h"

namespace {

// Runs the recorder on one sample picture, decodes the files it writes with giflib, libpng and
// libavcodec, and compares the result with frames drawn by a ZoomSession in the test's own
// process. The expected side goes from rendered() through expectedPixels() or expectedRgb(); the
// decoded side comes from decodeGif(), readIndexedPng() and decodeClip(), whose results stay at
// their defaults when a file cannot be opened, so a bad file shows up as a failed size or count.
// Other tests feed made-up FramePictures straight to GifAnimation, in the order open, add, finish,
// to reach cases the sample may not.
const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";

// The frames as the program draws them, rendered in this process.
std::map<uint32_t, pc::GraphicsPicture> rendered(uint32_t first, uint32_t last) {
  std::map<uint32_t, pc::GraphicsPicture> frames;
  test::CapturedOutput output;
  record::ZoomSession session;
  session.standardOutput = output.descriptor();
  session.rangeFirst = first;
  session.rangeLast = last;
  session.onFrame = [&](uint32_t frame) { frames[frame] = pc::graphicsPicture(); };
  EXPECT_EQ(session.run({kSample}), 0);
  return frames;
}

// What a picture of width x height should hold: the scan-line pixel under the
// centre of each of its pixels; at 4:3 sizes of 640 x 480 times K, the 640 x 480
// picture's pixels, each a square of K x K.
std::vector<uint8_t> expectedPixels(const pc::GraphicsPicture& picture, int width, int height) {
  const int repeat = width * 3 == height * 4 && height % 480 == 0 ? height / 480 : 1;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    int line = static_cast<int>((y / repeat + 0.5) * 400 / (height / repeat));
    for (int x = 0; x < width; ++x)
      pixels.push_back(picture.pixels[line * 320 + static_cast<int>((x + 0.5) * 320 / width)]);
  }
  return pixels;
}

// Flattens the registers to red, green, blue in register order, so the colour of register r starts
// at r * 3. That is also the layout of a PNG palette as readIndexedPng() collects it.
std::vector<uint8_t> registersIn8Bits(const pc::GraphicsPicture& picture) {
  std::vector<uint8_t> rgb;
  for (const pc::Colour& colour : picture.colours)
    for (uint8_t level : {colour.red, colour.green, colour.blue})
      rgb.push_back(pc::eightBitLevel(level));
  return rgb;
}

// The same picture as 8-bit RGB, as a viewer shows it.
std::vector<uint8_t> expectedRgb(const pc::GraphicsPicture& picture, int width, int height) {
  const std::vector<uint8_t> registers = registersIn8Bits(picture);
  std::vector<uint8_t> rgb;
  for (uint8_t pixel : expectedPixels(picture, width, height))
    rgb.insert(rgb.end(), &registers[pixel * 3u], &registers[pixel * 3u + 3]);
  return rgb;
}

struct DecodedFrame {
  std::vector<uint8_t> rgb;  // the whole canvas after the frame, three bytes a pixel
  // Hundredths of a second. It stays -1 when the frame has no graphic control extension, which the
  // delay checks then reject.
  int delay = -1;
};

struct DecodedGif {
  int width = 0, height = 0;
  bool loopsForever = false;
  std::vector<DecodedFrame> frames;
};

// Decodes with giflib and lays each frame over the one before in its colours, as
// a viewer does. No frames when any pixel is outside its colour table. The tests'
// strict decoder must read the same frames.
DecodedGif decodeGif(const std::string& path) {
  DecodedGif decoded;
  const test::StrictGif strict = test::readStrictGif(path);
  EXPECT_EQ(strict.fault, "") << path;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return decoded;
  if (DGifSlurp(gif) == GIF_OK) {
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    std::vector<uint8_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
          const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
          decoded.loopsForever =
              data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
        }
      }
      DecodedFrame frame;
      GraphicsControlBlock control{};
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
      const GifImageDesc& desc = image.ImageDesc;
      const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
      for (int y = 0; y < desc.Height; ++y)
        for (int x = 0; x < desc.Width; ++x) {
          const int entry = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
          if (map == nullptr || entry >= map->ColorCount) {
            decoded.frames.clear();
            DGifCloseFile(gif, &error);
            return decoded;
          }
          const GifColorType& colour = map->Colors[entry];
          uint8_t* at =
              &canvas[(static_cast<size_t>(desc.Top + y) * gif->SWidth + desc.Left + x) * 3];
          at[0] = colour.Red;
          at[1] = colour.Green;
          at[2] = colour.Blue;
        }
      frame.rgb = canvas;
      decoded.frames.push_back(std::move(frame));
    }
  }
  DGifCloseFile(gif, &error);
  EXPECT_EQ(strict.frames.size(), decoded.frames.size()) << path;
  for (size_t n = 0; n < std::min(strict.frames.size(), decoded.frames.size()); ++n)
    EXPECT_TRUE(test::rgbBytes(strict.frames[n]) == decoded.frames[n].rgb) << path << " " << n;
  return decoded;
}

struct IndexedPng {
  png_uint_32 width = 0, height = 0;
  // -1 until the header has been read, so a missing or broken file never passes for a palette
  // picture.
  int colourType = -1;
  std::vector<uint8_t> pixels, palette;
};

IndexedPng readIndexedPng(const std::string& path) {
  IndexedPng result;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a value other than 0. The block is then
  // skipped and control goes on to the clean-up below, which frees the structures and closes the
  // file on either path.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // No transformation is asked for, so the rows hold the indices as stored. Expanding them to
    // RGB would hide whether the file is really indexed.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    result.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0)
      for (int c = 0; c < count; ++c)
        result.palette.insert(result.palette.end(),
                              {colours[c].red, colours[c].green, colours[c].blue});
    png_bytepp rows = png_get_rows(png, info);
    // Rows are copied only for a palette picture, one byte a pixel, which presumes a depth of 8
    // bits. The copy has to be made before the read structure is destroyed, because the rows are
    // freed with it.
    for (png_uint_32 y = 0; y < result.height && result.colourType == PNG_COLOR_TYPE_PALETTE; ++y)
      result.pixels.insert(result.pixels.end(), rows[y], rows[y] + result.width);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return result;
}

tools::Run record(const std::vector<std::string>& arguments) {
  return tools::run(VISTADOR_RECORD_PATH, arguments);
}

TEST(GifExport, FramesAreThePicturesOnShowAtTheSizeAskedFor) {
  struct Case {
    std::vector<std::string> options;
    uint32_t from, to;
    int width, height;
  };
  const Case cases[] = {
      {{"--scan-lines"}, 5, 18, 320, 400},
      {{"--scan-lines", "--scale", "2"}, 0, 2, 640, 800},
      {{}, 40, 42, 320, 240},
      {{"--aspect", "--scale", "3"}, 1, 2, 960, 720},
      {{"--scale", "4"}, 7, 8, 1280, 960},
      // The last of the two wins, as for any option given twice.
      {{"--scan-lines", "--aspect"}, 9, 9, 320, 240},
  };
  const std::map<uint32_t, pc::GraphicsPicture> frames = rendered(0, 42);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    test::TempDir dir;
    std::vector<std::string> arguments{kSample,
                                       "--gif",
                                       dir.file("zoom.gif"),
                                       "--from",
                                       std::to_string(c.from),
                                       "--to",
                                       std::to_string(c.to)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    tools::Run outcome = record(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    // The program's own output passes through, and nothing else.
    EXPECT_EQ(outcome.output,
              test::crlf(test::introLines(kSample)) + "Vistador v1.0:Program terminated\r\n");
    EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{"zoom.gif"});

    DecodedGif gif = decodeGif(dir.file("zoom.gif"));
    EXPECT_EQ(gif.width, c.width);
    EXPECT_EQ(gif.height, c.height);
    EXPECT_TRUE(gif.loopsForever);
    ASSERT_EQ(gif.frames.size(), c.to - c.from + 1);
    for (uint32_t frame = c.from; frame <= c.to; ++frame) {
      SCOPED_TRACE(frame);
      const DecodedFrame& decoded = gif.frames[frame - c.from];
      const pc::GraphicsPicture& picture = frames.at(frame);
      EXPECT_TRUE(decoded.rgb == expectedRgb(picture, c.width, c.height));
      EXPECT_TRUE(decoded.delay == 2 || decoded.delay == 3) << decoded.delay;
    }
  }
}

TEST(GifExport, DelaysKeepThePaceOfTheZoom) {
  // 35 frames a second: every 7 frames take 20 centiseconds, and every run of
  // frames is within a centisecond of its exact time.
  std::vector<int> cycle;
  for (uint64_t i = 0; i < 7; ++i) cycle.push_back(record::frameDelay(i, 35));
  EXPECT_EQ(cycle, (std::vector<int>{3, 3, 3, 2, 3, 3, 3}));
  int total = 0;
  for (uint64_t i = 0; i < 700; ++i) {
    total += record::frameDelay(i, 35);
    ASSERT_LE(std::abs(total * 35 - static_cast<int>(i + 1) * 100), 35 / 2 + 1) << i;
  }
  EXPECT_EQ(total, 2000);
  // Every 5th frame at 7 a second.
  total = 0;
  for (uint64_t i = 0; i < 7; ++i) total += record::frameDelay(i, 7);
  EXPECT_EQ(total, 100);
}

TEST(GifExport, StepTakesEveryKthFrameShownThatLong) {
  test::TempDir dir;
  tools::Run outcome = record({kSample, "--gif", dir.file("z.gif"), "--from", "3", "--to", "23",
                               "--step", "5", "--aspect"});
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  DecodedGif gif = decodeGif(dir.file("z.gif"));
  // The session draws every frame of the range, and the comparison below picks out every fifth.
  const std::map<uint32_t, pc::GraphicsPicture> frames = rendered(3, 23);
  ASSERT_EQ(gif.frames.size(), 5u);  // 3, 8, 13, 18, 23
  int total = 0;
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    EXPECT_TRUE(gif.frames[i].rgb == expectedRgb(frames.at(3 + 5 * i), 320, 240)) << i;
    total += gif.frames[i].delay;
  }
  // Each of the 5 pictures stands for 5 frames, the last one too, although its time runs past
  // --to. 25 / 35 of a second is 71.43 centiseconds, rounded to 71.
  EXPECT_EQ(total, 71);  // 25 frames at 35 a second
}

TEST(PngExport, FramesAsIndexedOrRgbPictures) {
  test::TempDir dir;
  tools::Run outcome = record({kSample, "--out", dir.file("i"), "--png", "--frame", "9", "--from",
                               "2", "--to", "3", "--scale", "2", "--scan-lines"});
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  const std::map<uint32_t, pc::GraphicsPicture> frames = rendered(0, 9);
  for (uint32_t frame : {2u, 3u, 9u}) {
    SCOPED_TRACE(frame);
    IndexedPng png = readIndexedPng(dir.file("i-" + std::to_string(frame) + ".png"));
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 800u);
    EXPECT_EQ(png.palette, registersIn8Bits(frames.at(frame)));
    EXPECT_TRUE(png.pixels == expectedPixels(frames.at(frame), 640, 800));
  }
  // Without --png, a range gives the RGB pictures that --frame gives: every scan
  // line when asked, else the 4:3 picture.
  ASSERT_EQ(
      record({kSample, "--out", dir.file("c"), "--from", "4", "--to", "5", "--scan-lines"}).status,
      0);
  ASSERT_EQ(record({kSample, "--out", dir.file("d"), "--from", "4", "--to", "5"}).status, 0);
  for (uint32_t frame : {4u, 5u}) {
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> rgb =
        tools::readRgbPng(dir.file("c-" + std::to_string(frame) + ".png"), width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 400u);
    EXPECT_TRUE(rgb == pc::probes::rgbPixels(frames.at(frame))) << frame;
    rgb = tools::readRgbPng(dir.file("d-" + std::to_string(frame) + ".png"), width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    EXPECT_TRUE(rgb == expectedRgb(frames.at(frame), 320, 240)) << frame;
  }
}

TEST(RecorderExport, RefusalsAndFailuresLeaveNoFile) {
  test::TempDir dir;
  const std::string shortPicture = test::writeAssets(dir, {1, 2}, test::patternPalette(), "short");
  ASSERT_EQ(::mkdir(dir.file("f.webm").c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after the base name; "@" is the folder
    int status;
    const char* says;
    std::string base = kSample;
  };
  const Case cases[] = {
      {"gif without frames", {"--gif", "@/a.gif"}, 64, "--gif needs --from N --to M"},
      {"from alone", {"--gif", "@/a.gif", "--from", "5"}, 64, "--from needs --to M or --seconds S"},
      {"backwards", {"--gif", "@/a.gif", "--from", "9", "--to", "3"}, 64, "must not be after"},
      {"scale 0", {"--gif", "@/a.gif", "--from", "1", "--to", "2", "--scale", "0"}, 64, "scale"},
      {"scale 9", {"--gif", "@/a.gif", "--from", "1", "--to", "2", "--scale", "9"}, 64, "scale"},
      {"step 0", {"--gif", "@/a.gif", "--from", "1", "--to", "2", "--step", "0"}, 64, "step"},
      {"png alone", {"--png", "--frame", "1"}, 64, "needs --out"},
      {"range alone", {"--from", "1", "--to", "2"}, 64, "needs --gif FILE, --video FILE or --out"},
      {"video without frames", {"--video", "@/a.mp4"}, 64, "--video needs --from N --to M"},
      {"video of no kind", {"--video", "@/a.avi", "--from", "1", "--to", "2"}, 64, "a.avi"},
      {"crf alone",
       {"--gif", "@/a.gif", "--from", "1", "--to", "2", "--crf", "20"},
       64,
       "--crf needs --video FILE"},
      {"crf and lossless",
       {"--video", "@/a.mp4", "--from", "1", "--to", "2", "--crf", "1", "--lossless"},
       64,
       "do not go together"},
      {"crf 52 for H.264",
       {"--video", "@/a.mp4", "--from", "1", "--to", "2", "--crf", "52"},
       64,
       "0 to 51 for H.264"},
      {"video-scale 5",
       {"--video", "@/a.webm", "--from", "1", "--to", "2", "--video-scale", "5"},
       64,
       "--video-scale"},
      {"no folder", {"--gif", "@/none/a.gif", "--from", "1", "--to", "2"}, 73, "cannot write"},
      {"video a folder", {"--video", "@/f.webm", "--from", "1", "--to", "2"}, 73, "it is a folder"},
      {"gif a folder", {"--gif", "@", "--from", "1", "--to", "2"}, 73, "it is a folder"},
      // The user's own name, before the program runs.
      {"no png folder", {"--out", "@/none/p", "--frame", "4"}, 73, "/none/p-4.png: No such file"},
      // The program stops at its picture file: its status, and no animation.
      {"program fails",
       {"--gif", "@/a.gif", "--video", "@/a.mp4", "--from", "0", "--to", "5"},
       100,
       "were not all drawn",
       shortPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> before = tools::listing(dir.path());
    std::vector<std::string> arguments{c.base};
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument[0] == '@' ? dir.path() + argument.substr(1) : argument);
    tools::Run outcome = record(arguments);
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 64 || c.status == 73) {
      EXPECT_EQ(outcome.output, "");
    }
    EXPECT_EQ(outcome.errors.rfind("vistador-record: ", 0), 0u) << outcome.errors;
    EXPECT_NE(outcome.errors.substr(0, outcome.errors.find('\n')).find(c.says), std::string::npos)
        << outcome.errors;
    EXPECT_EQ(tools::listing(dir.path()), before);
  }
}

TEST(ClipExport, AWriteThatFailsPartWayLeavesNoFile) {
  for (std::string name : {"zoom.mp4", "zoom.webm"}) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    // The tool inherits a limit of 100 kB a file, with SIGXFSZ ignored: a write
    // past it fails (EFBIG) well into the run.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit is kept because an ordinary process could not
    // raise it again afterwards, and the saved limit could then not be restored.
    const rlimit small{100'000, saved.rlim_max};
    // By default the signal would kill the tool before it could report or tidy up. An ignored
    // signal stays ignored in a program that is started, whereas a handler would not be carried
    // over.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit binds the test process too, so nothing but this run stands between setting it and
    // restoring it, and the checks come after.
    tools::Run outcome = record({kSample, "--video", dir.file(name), "--from", "1", "--to", "300"});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(outcome.status, 73);
    EXPECT_NE(outcome.errors.find("vistador-record: cannot write " + dir.file(name) +
                                  ": File too large\n"),
              std::string::npos)
        << outcome.errors;
    // What was written before the limit was reached has to be removed again.
    EXPECT_TRUE(tools::listing(dir.path()).empty());
  }
}

// Frames that change in every way the encoder tells apart: not at all, in a
// corner, everywhere, in their colour registers (back to the first frame's too).
std::vector<record::FramePicture> mixedFrames() {
  std::vector<record::FramePicture> frames;
  record::FramePicture frame;
  frame.width = 64;
  frame.height = 48;
  frame.pixels.resize(64 * 48);
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < 768; ++i) frame.palette[i] = static_cast<uint8_t>(i / 3);
  const std::array<uint8_t, 768> first = frame.palette;
  for (int n = 0; n < 40; ++n) {
    switch (n % 5) {
      case 1:  // a corner
        frame.pixels[static_cast<size_t>(n) * 64 + 3] ^= 0x55;
        break;
      case 2:  // everywhere
        for (uint8_t& pixel : frame.pixels) pixel = static_cast<uint8_t>(pixel * 5 + n);
        break;
      case 3:  // the registers
        frame.palette[static_cast<size_t>(n)] ^= 0xFF;
        break;
      case 4:  // back to the first frame's registers
        frame.palette = first;
        break;
      default:  // the same again
        break;
    }
    frames.push_back(frame);
  }
  return frames;
}

// Whether every image's codes, read as a decoder reads them, end in the end code
// right where its data ends (giflib's decoder itself stops at the last pixel).
bool codesEndInEndCode(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  bool ended = true;
  // Starts as undefined so that a failure at the very first record is not taken for the end of the
  // file.
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  while (ended && DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
    if (record == IMAGE_DESC_RECORD_TYPE) {
      int code = 0;
      ended = DGifGetImageDesc(gif) == GIF_OK;
      // giflib hands back -1 for the end code. If the data runs out first the call fails, ended
      // turns false and both loops stop.
      while (ended && (ended = DGifGetLZCodes(gif, &code) == GIF_OK) && code != -1) {
      }
    } else if (record == EXTENSION_RECORD_TYPE) {
      int function = 0;
      GifByteType* block = nullptr;
      // An extension's blocks must be read up to the null one that closes it, or the next record
      // would be looked for in the middle of its data.
      ended = DGifGetExtension(gif, &function, &block) == GIF_OK;
      while (ended && block != nullptr) ended = DGifGetExtensionNext(gif, &block) == GIF_OK;
    }
  }
  // The outer loop also stops when a record cannot be read, so only a file that got as far as its
  // terminator counts as good.
  ended = ended && record == TERMINATE_RECORD_TYPE;
  DGifCloseFile(gif, &error);
  return ended;
}

// Frames made to take the compression down each of its paths.
struct FrameKind {
  const char* what;
  int width, height;
  std::function<uint8_t(int x, int y)> pixel;  // the register at x, y
  // Does nothing unless a kind sets it, which leaves the registers all different.
  std::function<void(std::array<uint8_t, 768>&)> registers = [](std::array<uint8_t, 768>&) {};
};

// A fixed mix of the coordinates and not a random generator, so each run compresses the same
// pictures. The arithmetic wraps in 32 bits, and the shift keeps the top 8, giving 0 to 255.
uint32_t noise(int x, int y) {
  uint32_t n = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  n ^= n >> 13;
  return n * 0x5bd1e995u >> 24;
}

// Registers 0..255 all of different colours.
std::array<uint8_t, 768> distinctRegisters() {
  std::array<uint8_t, 768> registers{};
  for (int r = 0; r < 256; ++r) {
    // The red level alone already tells the registers apart; the other two make each a colour and
    // not a shade of red.
    registers[r * 3u] = static_cast<uint8_t>(r);
    registers[r * 3u + 1] = static_cast<uint8_t>(255 - r);
    registers[r * 3u + 2] = static_cast<uint8_t>(r * 7);
  }
  return registers;
}

TEST(GifExport, FramesOfEveryKindDecodeToTheirColours) {
  const FrameKind kinds[] = {
      // Fills the code table with short strings, again and again.
      {"noise", 640, 480, [](int x, int y) { return static_cast<uint8_t>(noise(x, y)); }},
      // A tile whose strings fill the table, now and then kept full for a while,
      // then noise: a full table kept all along, since a fresh one does no better.
      {"tile then noise", 640, 480,
       [](int x, int y) {
         return static_cast<uint8_t>(y < 300 ? noise(x % 61, y % 53) : noise(x, y));
       }},
      // One string growing a pixel a code, up to 255 pixels long.
      {"one colour", 255, 128, [](int, int) { return uint8_t{9}; }},
      // Strings of 1 to 11 pixels of entry 0 (codes from 6 on): the last brings
      // the decoder's table to 16 entries, so the end code is the first of 5
      // bits, its last bit the first of the stream's seventh byte.
      {"the end code widened", 11, 6, [](int, int) { return uint8_t{0}; }},
      {"two colours", 333, 77, [](int x, int y) { return static_cast<uint8_t>(noise(x, y) & 1); }},
      {"the first 128 entries", 300, 200,
       [](int x, int y) { return static_cast<uint8_t>(noise(x, y) & 127); }},
      {"one pixel", 1, 1, [](int, int) { return uint8_t{200}; }},
      {"a column", 1, 3000, [](int, int y) { return static_cast<uint8_t>(noise(0, y) & 15); }},
      {"a row", 3000, 1, [](int x, int) { return static_cast<uint8_t>(noise(x, 0) & 3); }},
      // Registers that repeat colours: registers 128.. as 0..127.
      {"repeated registers", 400, 300,
       [](int x, int y) { return static_cast<uint8_t>(noise(x, y)); },
       [](std::array<uint8_t, 768>& registers) {
         std::copy(registers.begin(), registers.begin() + 384, registers.begin() + 384);
       }},
  };
  for (const FrameKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    // The kind as the first frame; then under registers the first frame never
    // had (a table of the frame's own), and in a rectangle of a changed corner.
    record::FramePicture first;
    first.width = kind.width;
    first.height = kind.height;
    first.palette = distinctRegisters();
    kind.registers(first.palette);
    for (int y = 0; y < kind.height; ++y)
      for (int x = 0; x < kind.width; ++x) first.pixels.push_back(kind.pixel(x, y));
    record::FramePicture recoloured = first;
    for (uint8_t& level : recoloured.palette) level = static_cast<uint8_t>(level ^ 0x5A);
    record::FramePicture corner = recoloured;
    for (int y = kind.height / 2; y < kind.height; ++y)
      for (int x = kind.width / 2; x < kind.width; ++x)
        corner.pixels[static_cast<size_t>(y) * kind.width + x] =
            static_cast<uint8_t>(corner.pixels[static_cast<size_t>(y) * kind.width + x] + 1);
    const std::vector<record::FramePicture> frames{first, recoloured, corner};
    test::TempDir dir;
    record::GifAnimation gif;
    std::string error;
    ASSERT_TRUE(gif.open(dir.file("kind.gif"), kind.width, kind.height, 1, error)) << error;
    for (const record::FramePicture& frame : frames) ASSERT_TRUE(gif.add(frame, 3, error)) << error;
    ASSERT_TRUE(gif.finish(false, error)) << error;
    DecodedGif decoded = decodeGif(dir.file("kind.gif"));
    ASSERT_EQ(decoded.frames.size(), frames.size());
    for (size_t n = 0; n < frames.size(); ++n)
      EXPECT_TRUE(decoded.frames[n].rgb == record::rgbOfFrame(frames[n])) << n;
    EXPECT_TRUE(codesEndInEndCode(dir.file("kind.gif")));
  }
}

TEST(GifExport, RegistersThatShareAColourShareAnEntry) {
  // Each pixel of the left half in register r, of the right half in r + 128,
  // the two holding one colour: the same file as with every pixel in r.
  record::FramePicture twins;
  twins.width = 256;
  twins.height = 256;
  twins.palette = distinctRegisters();
  std::copy(twins.palette.begin(), twins.palette.begin() + 384, twins.palette.begin() + 384);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      twins.pixels.push_back(static_cast<uint8_t>((noise(x, y) & 127) + (x < 128 ? 0 : 128)));
  record::FramePicture single = twins;
  for (uint8_t& pixel : single.pixels) pixel &= 127;
  test::TempDir dir;
  std::string files[2];
  for (int i = 0; i < 2; ++i) {
    record::GifAnimation gif;
    std::string error;
    const std::string path = dir.file(std::to_string(i) + ".gif");
    ASSERT_TRUE(gif.open(path, 256, 256, 1, error)) << error;
    ASSERT_TRUE(gif.add(i == 0 ? twins : single, 3, error)) << error;
    ASSERT_TRUE(gif.finish(false, error)) << error;
    files[i] = tools::contents(path);
  }
  EXPECT_TRUE(files[0] == files[1]);
  EXPECT_TRUE(decodeGif(dir.file("0.gif")).frames.at(0).rgb == record::rgbOfFrame(twins));
}

TEST(GifExport, TheScreensTableHoldsEachColourOnce) {
  // Pixels in every register; the table holds the colours the registers hold,
  // each once, padded to a power of two.
  struct Case {
    const char* what;
    std::function<void(std::array<uint8_t, 768>&)> registers;
    int entries;
  };
  const Case cases[] = {
      {"all different", [](std::array<uint8_t, 768>&) {}, 256},
      {"128 twice",
       [](std::array<uint8_t, 768>& r) { std::copy(r.begin(), r.begin() + 384, r.begin() + 384); },
       128},
      {"black and one white",
       [](std::array<uint8_t, 768>& r) {
         r.fill(0);
         std::fill_n(&r[5 * 3], 3, uint8_t{255});
       },
       2},
      {"three colours",
       [](std::array<uint8_t, 768>& r) {
         for (int i = 0; i < 768; ++i) r[i] = static_cast<uint8_t>(i / 3 % 3 * 100);
       },
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record::FramePicture frame;
    frame.width = 64;
    frame.height = 32;
    frame.palette = distinctRegisters();
    c.registers(frame.palette);
    for (int i = 0; i < 64 * 32; ++i) frame.pixels.push_back(static_cast<uint8_t>(i));
    test::TempDir dir;
    record::GifAnimation gif;
    std::string error;
    ASSERT_TRUE(gif.open(dir.file("a.gif"), 64, 32, 1, error)) << error;
    ASSERT_TRUE(gif.add(frame, 3, error)) << error;
    ASSERT_TRUE(gif.finish(false, error)) << error;
    EXPECT_EQ(test::readStrictGif(dir.file("a.gif")).globalEntries, c.entries);
    EXPECT_TRUE(decodeGif(dir.file("a.gif")).frames.at(0).rgb == record::rgbOfFrame(frame));
  }
}

// The encoder's bytes do not depend on the compiler or machine, and the zoom's
// frames are the program's own: a fixed run keeps its size. A code table cleared
// a little too eagerly or too late shows here (0.13 to 0.33 % larger), well
// before anyone notices a larger file.
TEST(GifExport, AFixedRunKeepsItsSize) {
  struct Case {
    std::vector<std::string> options;
    double bytes;
  };
  const Case cases[] = {{{}, 3'405'934}, {{"--scan-lines"}, 5'014'874}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    test::TempDir dir;
    std::vector<std::string> arguments{kSample, "--gif", dir.file("z.gif"), "--from", "0",
                                       "--to",  "80"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const tools::Run outcome = record(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NEAR(static_cast<double>(tools::contents(dir.file("z.gif")).size()), c.bytes,
                c.bytes * 0.0005);
    EXPECT_EQ(test::readStrictGif(dir.file("z.gif")).fault, "");
  }
}

TEST(GifExport, EveryNumberOfJobsWritesTheSameBytes) {
  const std::vector<record::FramePicture> frames = mixedFrames();
  test::TempDir dir;
  std::string files[4];
  const unsigned jobs[4] = {1, 2, 3, 8};
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(jobs[j]);
    record::GifAnimation gif;
    std::string error;
    const std::string path = dir.file("a" + std::to_string(jobs[j]) + ".gif");
    ASSERT_TRUE(gif.open(path, 64, 48, jobs[j], error)) << error;
    for (size_t n = 0; n < frames.size(); ++n)
      ASSERT_TRUE(gif.add(frames[n], record::frameDelay(n, 35), error)) << error;
    ASSERT_TRUE(gif.finish(false, error)) << error;
    files[j] = tools::contents(path);
  }
  for (int j = 1; j < 4; ++j) EXPECT_TRUE(files[j] == files[0]) << jobs[j] << " jobs";
  // And the one-job file holds the frames.
  DecodedGif gif = decodeGif(dir.file("a1.gif"));
  ASSERT_EQ(gif.frames.size(), frames.size());
  for (size_t n = 0; n < frames.size(); ++n)
    EXPECT_TRUE(gif.frames[n].rgb == record::rgbOfFrame(frames[n])) << n;
  // The whole zoom through the tool: one job and every core.
  std::string zoom[2];
  for (int j = 0; j < 2; ++j) {
    const std::string path = dir.file("zoom" + std::to_string(j) + ".gif");
    std::vector<std::string> arguments{kSample, "--gif", path, "--from", "0", "--to", "80"};
    if (j == 0) arguments.insert(arguments.end(), {"--jobs", "1"});
    tools::Run outcome = record(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    zoom[j] = tools::contents(path);
  }
  EXPECT_TRUE(zoom[0] == zoom[1]);
}

// The page's GIF, made without giflib or files, is the recorder's file byte for
// byte: frames of every kind, and the zoom at both of the page's sizes.
TEST(GifExport, TheAnimationInMemoryIsTheFilesBytes) {
  const std::map<uint32_t, pc::GraphicsPicture> zoom = rendered(1, 24);
  struct Case {
    const char* name;
    std::vector<record::FramePicture> frames;
  };
  std::vector<Case> cases{{"mixed frames", mixedFrames()},
                          {"the zoom at 320 x 240", {}},
                          {"the zoom at 640 x 480", {}}};
  for (const auto& [frame, picture] : zoom) {
    cases[1].frames.push_back(record::framePicture(picture, {1, true}));
    cases[2].frames.push_back(record::framePicture(picture, {2, true}));
  }
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = c.frames.at(0).width, height = c.frames.at(0).height;
    record::GifAnimation file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("file.gif"), width, height, 1, error)) << error;
    record::GifInMemory memory;
    memory.open(width, height);
    for (size_t n = 0; n < c.frames.size(); ++n) {
      ASSERT_TRUE(file.add(c.frames[n], record::frameDelay(n, 35), error)) << error;
      memory.add(c.frames[n], record::frameDelay(n, 35));
    }
    ASSERT_TRUE(file.finish(true, error)) << error;
    const std::vector<uint8_t>& bytes = memory.finish();
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == tools::contents(dir.file("file.gif")));
    EXPECT_EQ(memory.framesAdded(), c.frames.size());
  }
  record::GifInMemory none;
  none.open(64, 48);
  EXPECT_TRUE(none.finish().empty()) << "a GIF of no frames";
}

// ---- Video clips -----------------------------------------------------------

struct DecodedClip {
  std::string codec;
  int width = 0, height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  // The container's and stream's tags as libavformat reads them, before decoding.
  AVColorSpace taggedMatrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange taggedRange = AVCOL_RANGE_UNSPECIFIED;
  AVChromaLocation taggedChroma = AVCHROMA_LOC_UNSPECIFIED;
  std::vector<double> seconds;            // when each frame is shown
  std::vector<std::vector<uint8_t>> rgb;  // each frame, three bytes a pixel
};

// Decodes with libavcodec and converts each frame to 8-bit RGB by the matrix and
// range it is tagged with, each chroma sample spread over its pixels unblended.
DecodedClip decodeClip(const std::string& path) {
  DecodedClip clip;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return clip;
  const AVCodec* decoder = nullptr;
  const int index = avformat_find_stream_info(format, nullptr) < 0
                        ? -1
                        : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  AVCodecContext* codec = index >= 0 ? avcodec_alloc_context3(decoder) : nullptr;
  if (codec != nullptr &&
      avcodec_parameters_to_context(codec, format->streams[index]->codecpar) >= 0 &&
      avcodec_open2(codec, decoder, nullptr) >= 0) {
    const AVStream* stream = format->streams[index];
    clip.taggedMatrix = stream->codecpar->color_space;
    clip.taggedRange = stream->codecpar->color_range;
    clip.taggedChroma = stream->codecpar->chroma_location;
    clip.codec = decoder->name;
    clip.width = codec->width;
    clip.height = codec->height;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto take = [&] {
      while (avcodec_receive_frame(codec, frame) == 0) {
        clip.format = static_cast<AVPixelFormat>(frame->format);
        clip.primaries = frame->color_primaries;
        clip.transfer = frame->color_trc;
        clip.matrix = frame->colorspace;
        clip.range = frame->color_range;
        clip.seconds.push_back(static_cast<double>(frame->best_effort_timestamp) *
                               av_q2d(stream->time_base));
        SwsContext* convert = sws_getContext(
            frame->width, frame->height, clip.format, frame->width, frame->height, AV_PIX_FMT_RGB24,
            SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
            nullptr);
        const int* matrix = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(convert, matrix, frame->color_range == AVCOL_RANGE_JPEG, matrix, 1,
                                 0, 1 << 16, 1 << 16);
        std::vector<uint8_t> rgb(static_cast<size_t>(frame->width) * frame->height * 3);
        uint8_t* planes[1] = {rgb.data()};
        int strides[1] = {frame->width * 3};
        sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
        sws_freeContext(convert);
        clip.rgb.push_back(std::move(rgb));
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) take();
      av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return clip;
}

// The picture scaled by `scale` in both directions, each pixel a square.
std::vector<uint8_t> scaledRgb(const std::vector<uint8_t>& rgb, int width, int scale) {
  // The height is worked out from the number of bytes, so rgb must hold whole rows of the given
  // width.
  const int height = static_cast<int>(rgb.size() / 3 / static_cast<size_t>(width));
  std::vector<uint8_t> scaled;
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x) {
      // Whole-number division repeats each source pixel: at scale 2, columns 0 and 1 both read
      // column 0, and columns 2 and 3 read column 1.
      const uint8_t* pixel = &rgb[(static_cast<size_t>(y / scale) * width + x / scale) * 3];
      scaled.insert(scaled.end(), pixel, pixel + 3);
    }
  return scaled;
}

// The largest difference of a primary, and the peak signal to noise ratio.
struct Difference {
  int largest = 0;
  double psnr = 0;
};
Difference differenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  double squares = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // The bytes are widened to int before the subtraction, so a negative difference does not wrap.
    const int e = std::abs(a[i] - b[i]);
    d.largest = std::max(d.largest, e);
    squares += e * e;
  }
  const double mean = squares / static_cast<double>(a.size());
  // Equal pictures would divide by zero, so they are given 99, above any limit used here. If every
  // level is off by 1 the mean is 1 and the ratio about 48.1 dB; reaching 50 dB takes a mean of at
  // most 0.65.
  d.psnr = mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
  return d;
}

TEST(ClipExport, LosslessClipsHoldTheGifsFramesExactly) {
  // In one run, a GIF of the monitor's 4:3 picture and the clip.
  for (const char* name : {"zoom.mp4", "zoom.webm"}) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    tools::Run outcome =
        record({kSample, "--gif", dir.file("zoom.gif"), "--aspect", "--scale", "2", "--video",
                dir.file(name), "--lossless", "--from", "10", "--to", "30"});
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find(std::string("wrote ") + dir.file(name) + ": 21 frames"),
              std::string::npos)
        << outcome.errors;
    EXPECT_EQ(tools::listing(dir.path()), (std::set<std::string>{"zoom.gif", name}));
    const DecodedGif gif = decodeGif(dir.file("zoom.gif"));
    const DecodedClip clip = decodeClip(dir.file(name));
    EXPECT_EQ(clip.width, 640);
    EXPECT_EQ(clip.height, 480);
    EXPECT_EQ(clip.format, AV_PIX_FMT_GBRP);
    EXPECT_EQ(clip.matrix, AVCOL_SPC_RGB);
    EXPECT_EQ(clip.taggedMatrix, AVCOL_SPC_RGB);
    EXPECT_EQ(clip.transfer, AVCOL_TRC_IEC61966_2_1);
    ASSERT_EQ(clip.rgb.size(), 21u);
    ASSERT_EQ(gif.frames.size(), 21u);
    for (size_t n = 0; n < clip.rgb.size(); ++n) {
      EXPECT_TRUE(clip.rgb[n] == gif.frames[n].rgb) << n;
      EXPECT_NEAR(clip.seconds[n], static_cast<double>(n) / 35, 1e-3) << n;
    }
  }
}

TEST(ClipExport, OneSizeIsOnePictureInEveryOutput) {
  // 1280 x 960 three ways in one run: the GIF and the PNG files at --scale 4, a
  // lossless clip at --video-scale 2.
  test::TempDir dir;
  tools::Run outcome = record({kSample, "--gif", dir.file("zoom.gif"), "--scale", "4", "--out",
                               dir.file("f"), "--video", dir.file("zoom.mp4"), "--video-scale", "2",
                               "--lossless", "--from", "12", "--to", "14"});
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  const DecodedGif gif = decodeGif(dir.file("zoom.gif"));
  const DecodedClip clip = decodeClip(dir.file("zoom.mp4"));
  ASSERT_EQ(gif.frames.size(), 3u);
  ASSERT_EQ(clip.rgb.size(), 3u);
  EXPECT_EQ(gif.width, 1280);
  EXPECT_EQ(clip.width, 1280);
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    png_uint_32 width = 0, height = 0;
    const std::vector<uint8_t> png =
        tools::readRgbPng(dir.file("f-" + std::to_string(12 + n) + ".png"), width, height);
    EXPECT_EQ(height, 960u);
    EXPECT_TRUE(png == gif.frames[n].rgb);
    EXPECT_TRUE(clip.rgb[n] == gif.frames[n].rgb);
  }
}

// The top-level boxes of an MP4 file, in their order.
std::vector<std::string> topLevelBoxes(const std::string& path) {
  const std::string bytes = tools::contents(path);
  std::vector<std::string> boxes;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    const auto byte = [&](size_t i) {
      return static_cast<uint64_t>(static_cast<uint8_t>(bytes[i]));
    };
    const uint64_t size = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    boxes.push_back(bytes.substr(at + 4, 4));
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

TEST(ClipExport, TheSameFramesMakeTheSameBytesOnAnyNumberOfJobs) {
  // H.264 and VP9 encode frames on threads whose number would change the file;
  // the clip is the same however many jobs or cores the run has.
  for (const char* name : {"zoom.mp4", "zoom.webm"}) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    std::string first;
    for (const char* jobs : {"1", "3", "16"}) {
      SCOPED_TRACE(jobs);
      const std::string path = dir.file(std::string(jobs) + name);
      tools::Run outcome =
          record({kSample, "--video", path, "--from", "1", "--to", "35", "-j", jobs, "-q"});
      ASSERT_EQ(outcome.status, 0) << outcome.errors;
      if (first.empty()) first = tools::contents(path);
      EXPECT_TRUE(tools::contents(path) == first);
    }
  }
}

TEST(ClipExport, TheNamesEndingSaysTheKindInAnyCase) {
  struct Case {
    const char* name;
    const char* codec;  // "" : refused
  };
  const Case cases[] = {
      {"zoom.mp4", "h264"}, {"ZOOM.MP4", "h264"}, {"zoom.m4v", "h264"}, {"zoom.mov", "h264"},
      {"Zoom.MoV", "h264"}, {"zoom.webm", "vp9"}, {"ZOOM.WEBM", "vp9"}, {"zoom.avi", ""},
      {"zoom.mp4v", ""},    {"mp4", ""},          {"zoom.", ""},        {"v.mp4/zoom", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("v.mp4").c_str(), 0700), 0);
    const tools::Run outcome =
        record({kSample, "--video", dir.file(c.name), "--from", "1", "--to", "1", "-q"});
    if (*c.codec == '\0') {
      EXPECT_EQ(outcome.status, 64) << outcome.errors;
      EXPECT_NE(outcome.errors.find("not a .mp4, .m4v, .mov or .webm name"), std::string::npos)
          << outcome.errors;
      EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{"v.mp4"});
      EXPECT_EQ(tools::listing(dir.file("v.mp4")), std::set<std::string>{});
      continue;
    }
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(tools::listing(dir.path()), (std::set<std::string>{"v.mp4", c.name}));
    const DecodedClip clip = decodeClip(dir.file(c.name));
    EXPECT_EQ(clip.codec, c.codec);
    EXPECT_EQ(clip.rgb.size(), 1u);
  }
}

TEST(ClipExport, ClipsAreTaggedAndCloseToTheFramesDrawn) {
  struct Case {
    std::vector<std::string> options;
    const char* name;
    int scale;
    uint32_t step;
    double psnr;  // at least
    int largest;  // at most, or -1
  };
  const Case cases[] = {
      {{}, "zoom.mp4", 1, 1, 30, -1},
      {{}, "zoom.webm", 1, 1, 30, -1},
      // Every pixel a 2 x 2 square of whole chroma samples: only the rounding of
      // the colours to 8-bit YUV and back is left.
      {{"--crf", "0", "--video-scale", "2"}, "zoom.mp4", 2, 1, 50, 2},
      {{"--crf", "0", "--video-scale", "2", "--step", "3"}, "zoom.webm", 2, 3, 50, 2},
  };
  const std::map<uint32_t, pc::GraphicsPicture> frames = rendered(20, 35);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + ::testing::PrintToString(c.options));
    test::TempDir dir;
    std::vector<std::string> arguments{kSample, "--video", dir.file(c.name), "--from", "20",
                                       "--to",  "35"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    tools::Run outcome = record(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const DecodedClip clip = decodeClip(dir.file(c.name));
    EXPECT_EQ(clip.codec, std::string(c.name).ends_with("mp4") ? "h264" : "vp9");
    // An MP4's index comes first, so that a browser plays it as it arrives.
    if (std::string(c.name).ends_with("mp4")) {
      const std::vector<std::string> boxes = topLevelBoxes(dir.file(c.name));
      ASSERT_GE(boxes.size(), 3u);
      EXPECT_EQ(boxes[0], "ftyp");
      EXPECT_EQ(boxes[1], "moov");
      EXPECT_EQ(boxes.back(), "mdat");
    }
    EXPECT_EQ(clip.width, 640 * c.scale);
    EXPECT_EQ(clip.height, 480 * c.scale);
    EXPECT_EQ(clip.format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(clip.primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(clip.transfer, AVCOL_TRC_IEC61966_2_1);
    EXPECT_EQ(clip.matrix, AVCOL_SPC_BT709);
    EXPECT_EQ(clip.range, AVCOL_RANGE_MPEG);
    EXPECT_EQ(clip.taggedMatrix, AVCOL_SPC_BT709);
    EXPECT_EQ(clip.taggedRange, AVCOL_RANGE_MPEG);
    // Each chroma sample is the mean of its 2 x 2 pixels: centred among them.
    EXPECT_EQ(clip.taggedChroma, AVCHROMA_LOC_CENTER);
    ASSERT_EQ(clip.rgb.size(), (35 - 20) / c.step + 1);
    for (size_t n = 0; n < clip.rgb.size(); ++n) {
      SCOPED_TRACE(n);
      const uint32_t frame = 20 + static_cast<uint32_t>(n) * c.step;
      const Difference d = differenceOf(
          clip.rgb[n], scaledRgb(expectedRgb(frames.at(frame), 640, 480), 640, c.scale));
      EXPECT_GE(d.psnr, c.psnr);
      if (c.largest >= 0) {
        EXPECT_LE(d.largest, c.largest);
      }
      EXPECT_NEAR(clip.seconds[n], static_cast<double>(n * c.step) / 35, 1e-3);
    }
  }
}

TEST(RecorderSession, GivesUpOnAFrameThatNeverComes) {
  // Frames seen at an offset the zoom never writes: the session waits its
  // patience in the PC's time, then asks the program to quit.
  test::CapturedOutput output;
  record::ZoomSession session;
  session.standardOutput = output.descriptor();
  session.frames = {5};
  session.frameEndOffset = 50000;
  session.patience = 2;
  bool called = false;
  session.onFrame = [&](uint32_t) { called = true; };
  EXPECT_EQ(session.run({kSample}), 0);
  EXPECT_TRUE(session.gaveUp);
  EXPECT_TRUE(session.zoomStarted);
  EXPECT_EQ(session.framesDrawn, 0u);
  EXPECT_FALSE(called);
  // A session with frames that do come never gives up.
  record::ZoomSession patient;
  patient.standardOutput = output.descriptor();
  patient.frames = {5};
  patient.patience = 2;
  EXPECT_EQ(patient.run({kSample}), 0);
  EXPECT_FALSE(patient.gaveUp);
  EXPECT_EQ(patient.framesDrawn, 5u);
}

}  // namespace
