// The tools within the limits a system sets (ulimit -f, -v, -s): a write that
// cannot be finished, a thread that cannot start and a vast input each end in a
// clear message and a defined status, with nothing left behind.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <fstream>

#include "tests/tools/tool_runs.h"

namespace {

const std::string kSample = VISTADOR_SOURCE_DIR "/assets/jupiter";
const std::string kPhoto = VISTADOR_SOURCE_DIR "/docs/gallery/lakeside-photo.png";

// The arguments with "@" at their start standing for the folder.
std::vector<std::string> inFolder(const std::vector<std::string>& arguments,
                                  const std::string& folder) {
  std::vector<std::string> placed;
  for (const std::string& argument : arguments)
    placed.push_back(argument[0] == '@' ? folder + argument.substr(1) : argument);
  return placed;
}

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(FileSizeLimit, AWritePastItLeavesNothingAndSaysSo) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;
    uint64_t fileSize;
    std::string target;  // the file that cannot be finished
  };
  const Case cases[] = {
      {"GIF on every core",
       VISTADOR_RECORD_PATH,
       {kSample, "--gif", "@/z.gif", "--from", "0", "--to", "200"},
       300'000,
       "z.gif"},
      {"GIF on one thread",
       VISTADOR_RECORD_PATH,
       {kSample, "--gif", "@/z.gif", "--from", "0", "--to", "200", "--jobs", "1"},
       300'000,
       "z.gif"},
      {"PNG frames",
       VISTADOR_RECORD_PATH,
       {kSample, "--out", "@/p", "--frame", "3"},
       20'000,
       "p-3.png"},
      {"picture and palette", VISTADOR_CONVERT_PATH, {kPhoto, "@/pic"}, 8'000, "pic.vga"},
  };
  for (const Case& c : cases)
    for (bool ignored : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (ignored ? ", SIGXFSZ ignored" : ", SIGXFSZ"));
      test::TempDir dir, temporary;
      tools::Limits limits;
      limits.fileSize = c.fileSize;
      limits.fileSizeSignalIgnored = ignored;
      limits.environment = {"TMPDIR=" + temporary.path()};
      const tools::Ended ended =
          tools::runLimited(c.program, inFolder(c.arguments, dir.path()), limits);
      if (ignored) {
        // The write fails: said like any write that fails.
        EXPECT_TRUE(ended.exited(73)) << ended.waitStatus;
        EXPECT_NE(ended.errors.find("cannot write " + dir.file(c.target) + ": File too large"),
                  std::string::npos)
            << ended.errors;
      } else {
        EXPECT_TRUE(ended.killedBy(SIGXFSZ)) << ended.waitStatus;
        EXPECT_NE(ended.errors.find(": stopped: a file reached the size limit"), std::string::npos)
            << ended.errors;
      }
      EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{});
      EXPECT_EQ(tools::listing(temporary.path()), std::set<std::string>{});
    }
}

// A PNG of width x height grey RGB pixels: small on the disk, large decoded.
void writeGreyPng(const std::string& path, png_uint_32 width, png_uint_32 height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t{width} * 3, 0x80);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(FileSizeLimit, APixelCacheThatCannotGrowIsNoDamagedImage) {
  // 7000 x 7000 pixels: the image's pixel cache goes to the converter's folder
  // on the disk, where the limit stops it growing.
  test::TempDir dir, temporary;
  const std::string photo = dir.file("large.png");
  writeGreyPng(photo, 7000, 7000);
  tools::Limits limits;
  limits.fileSize = 20'000'000;
  limits.fileSizeSignalIgnored = true;
  limits.environment = {"TMPDIR=" + temporary.path()};
  const tools::Ended ended =
      tools::runLimited(VISTADOR_CONVERT_PATH, {photo, dir.file("pic")}, limits);
  EXPECT_TRUE(ended.exited(73)) << ended.waitStatus << ended.errors;
  EXPECT_EQ(ended.errors.rfind("vistador-convert: cannot decode " + photo +
                                   ": its 392 MB pixel cache does not fit in " + temporary.path() +
                                   "/vistador-convert.",
                               0),
            0u)
      << ended.errors;
  EXPECT_NE(ended.errors.find(": the file size limit (ulimit -f) is 20 MB\n"), std::string::npos)
      << ended.errors;
  EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{"large.png"});
  EXPECT_EQ(tools::listing(temporary.path()), std::set<std::string>{});
}

// Each thread's stack as large as all the memory allowed: no thread can start.
tools::Limits noThreads() {
  tools::Limits limits;
  limits.stack = uint64_t{512} << 20;
  limits.addressSpace = uint64_t{400} << 20;
  return limits;
}

TEST(ThreadLimit, ThreadsThatCannotStartAreNoCrash) {
  if (tools::underSanitizer()) GTEST_SKIP() << "no address space limit under a sanitizer";
  test::TempDir dir;
  // The recorder compresses on its own thread instead: the same GIF.
  const std::vector<std::string> gif = {kSample, "--gif", "@", "--from", "1", "--to", "40"};
  tools::Run single =
      tools::run(VISTADOR_RECORD_PATH, joined(inFolder(gif, dir.file("one.gif")), {"--jobs", "1"}));
  ASSERT_EQ(single.status, 0) << single.errors;
  tools::Ended limited =
      tools::runLimited(VISTADOR_RECORD_PATH,
                        joined(inFolder(gif, dir.file("many.gif")), {"--jobs", "8"}), noThreads());
  EXPECT_TRUE(limited.exited(0)) << limited.waitStatus << limited.errors;
  EXPECT_EQ(tools::contents(dir.file("many.gif")), tools::contents(dir.file("one.gif")));
  // The converter's library does its work on the calling thread.
  Magick::InitializeMagick(nullptr);
  Magick::Image large(Magick::Geometry(3000, 3000), Magick::Color("steelblue"));
  large.write(dir.file("large.png"));
  tools::Ended converted = tools::runLimited(
      VISTADOR_CONVERT_PATH, {dir.file("large.png"), dir.file("large")}, noThreads());
  EXPECT_TRUE(converted.exited(0)) << converted.waitStatus << converted.errors;
  // The window's program thread: a message and status 1, before any window.
  tools::Ended window = tools::runLimited(VISTADOR_PATH, {kSample}, noThreads());
  EXPECT_TRUE(window.exited(1)) << window.waitStatus;
  EXPECT_EQ(window.errors.rfind("vistador: cannot start the program's thread: ", 0), 0u)
      << window.errors;
  EXPECT_EQ(window.output, "");
}

TEST(MemoryLimit, TheGifsJobsAreAsManyAsTheMemoryHolds) {
  if (tools::underSanitizer()) GTEST_SKIP() << "no address space limit under a sanitizer";
  // 64 jobs of a 2560 x 3200 GIF would take 3 GB; 1.5 GB of address space holds
  // fewer, which the run says and finishes with.
  test::TempDir dir;
  tools::Limits limits;
  limits.addressSpace = uint64_t{1536} << 20;
  const tools::Ended ended =
      tools::runLimited(VISTADOR_RECORD_PATH,
                        {kSample, "--gif", dir.file("z.gif"), "--scale", "8", "--scan-lines",
                         "--from", "1", "--to", "150", "-j", "64"},
                        limits);
  EXPECT_TRUE(ended.exited(0)) << ended.waitStatus << ended.errors;
  EXPECT_EQ(ended.errors.rfind("vistador-record: 64 jobs of 57 MB each (the GIF at 2560 x 3200) "
                               "take more than half the ",
                               0),
            0u)
      << ended.errors;
  EXPECT_EQ(tools::listing(dir.path()), std::set<std::string>{"z.gif"});
}

TEST(MemoryLimit, VastInputsAndRangesTakeBoundedMemory) {
  if (tools::underSanitizer()) GTEST_SKIP() << "no address space limit under a sanitizer";
  test::TempDir dir;
  // 300,000 pages of 1 x 1 pixel: only the first is ever read.
  {
    constexpr uint32_t kPages = 300'000, kTags = 9, kDirectory = 2 + kTags * 12 + 4;
    std::string tiff("II*\0\x09\0\0\0\x80", 9);
    auto put = [&tiff](uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) tiff += static_cast<char>(value >> (8 * i));
    };
    for (uint32_t page = 0; page < kPages; ++page) {
      const uint32_t next = page + 1 < kPages ? static_cast<uint32_t>(tiff.size()) + kDirectory : 0;
      put(kTags, 2);
      // Width, length, 8 bits, no compression, black is zero, the strip at 8,
      // one sample, one row a strip, one byte.
      const uint32_t tags[kTags][3] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8},
                                       {259, 3, 1}, {262, 3, 1}, {273, 4, 8},
                                       {277, 3, 1}, {278, 3, 1}, {279, 4, 1}};
      for (const auto& tag : tags) {
        put(tag[0], 2);
        put(tag[1], 2);
        put(1, 4);
        put(tag[2], 4);
      }
      put(next, 4);
    }
    std::ofstream(dir.file("pages.tif"), std::ios::binary) << tiff;
  }
  tools::Limits limits;
  limits.addressSpace = uint64_t{1} << 30;
  tools::Ended pages =
      tools::runLimited(VISTADOR_CONVERT_PATH, {dir.file("pages.tif"), dir.file("pages")}, limits);
  EXPECT_TRUE(pages.exited(0)) << pages.waitStatus << pages.errors;
  // A hundred million frames' names are never all made: the folder is looked
  // at first, then looked through once.
  const std::vector<std::string> range = {"--from", "0", "--to", "100000000"};
  tools::Ended noFolder = tools::runLimited(
      VISTADOR_RECORD_PATH, joined({kSample, "--out", dir.file("none/p")}, range), limits);
  EXPECT_TRUE(noFolder.exited(73)) << noFolder.waitStatus;
  // Frame numbers padded to the range's nine digits.
  EXPECT_EQ(noFolder.errors, "vistador-record: cannot write " + dir.file("none/p-000000000.png") +
                                 ": No such file or directory\n");
  for (const char* name : {"p-099999990.png", "p-000000007.png", "p-6.png"})
    std::ofstream(dir.file(name)) << "kept";
  tools::Ended taken = tools::runLimited(VISTADOR_RECORD_PATH,
                                         joined({kSample, "--out", dir.file("p")}, range), limits);
  EXPECT_TRUE(taken.exited(73)) << taken.waitStatus;
  EXPECT_EQ(taken.errors,
            "vistador-record: " + dir.file("p-000000007.png") + " exists (--force replaces it)\n");
  EXPECT_EQ(tools::contents(dir.file("p-099999990.png")), "kept");
}

}  // namespace
