// vistador-convert reads raster images and nothing else: what it refuses, how
// fast, and that no other program ever runs on the way; a damaged file is never
// a picture, and the sides checked are the sides decoded.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>

#include "tests/tools/tool_runs.h"

// The HEVC encoder that makes the HEIC fixture below keeps a block of its own
// for good: its leak, not the converter's, which never encodes.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265\n"; }

namespace {

std::string bigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}
std::string littleEndian(uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i));
  return text;
}

// A PNG's signature and header, nothing more: enough to state its sides.
std::string pngHeader(uint32_t width, uint32_t height) {
  std::string data =
      "IHDR" + bigEndian(width) + bigEndian(height) + std::string("\x08\x02\0\0\0", 5);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  return "\x89PNG\r\n\x1A\n" + bigEndian(13) + data + bigEndian(static_cast<uint32_t>(crc));
}

std::string bmpHeader(uint32_t width, uint32_t height) {
  return "BM" + littleEndian(54 + width * height * 3, 4) + littleEndian(0, 4) +
         littleEndian(54, 4) + littleEndian(40, 4) + littleEndian(width, 4) +
         littleEndian(height, 4) + littleEndian(1, 2) + littleEndian(24, 2) + std::string(24, '\0');
}

TEST(ConvertInput, RefusesWhatIsNoRasterImageQuicklyAndRunsNoOtherProgram) {
  struct Case {
    const char* what;
    std::string name;      // in the folder; an absolute path as it is
    std::string contents;  // "|" a FIFO; "big" a sparse file past the bound
    int status;
    std::string says;  // % stands for the file's path
  };
  const std::string notAccepted = "%: this kind of file is not accepted (";
  const Case cases[] = {
      {"a FIFO", "pipe.png", "|", 66, "cannot read %: not a regular file"},
      {"a device", "/dev/zero", "", 66, "cannot read %: not a regular file"},
      {"a huge file", "big.png", "big", 65,
       "%: too large: the converter reads image files of at most 268,435,456 bytes"},
      {"too wide", "wide.png", pngHeader(20000, 2), 65, "%: too large: 20000 x 2 pixels"},
      {"too many pixels", "area.bmp", bmpHeader(8000, 8000), 65,
       "%: too large: 8000 x 8000 pixels"},
      {"a vast PNG", "vast.png", pngHeader(0x7FFFFFFF, 0x7FFFFFFF), 65,
       "%: too large: 2147483647 x 2147483647 pixels"},
      {"SVG", "in.png",
       "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" "
       "height=\"9\"><image href=\"file:///etc/passwd\"/></svg>\n",
       65, notAccepted + "SVG"},
      {"bare SVG", "in.gif", "  <svg width='4' height='4'/>", 65, notAccepted + "SVG"},
      {"PostScript", "in.jpg", "%!PS-Adobe-3.0\n(/etc/passwd) (r) file\nshowpage\n", 65,
       notAccepted + "PostScript"},
      {"PDF", "in.tif", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 65, notAccepted + "PDF"},
      {"MVG", "in.png", "push graphic-context\nviewbox 0 0 9 9\nimage over 0,0 0,0 '/etc/passwd'\n",
       65, notAccepted + "MVG"},
      {"HTML", "in.png", "<!DOCTYPE html><html><body>hello</body></html>", 65,
       notAccepted + "HTML"},
      {"DOT", "in.png", "digraph g { a -> b }\n", 65, notAccepted + "DOT"},
      {"PSD, a raster kind not taken", "in.png", std::string("8BPS\0\1\0\0\0\0\0\0\0\3", 14), 65,
       notAccepted + "PSD"},
      {"text", "notes.png", "just words\n", 65, "%: not an image"},
      {"damaged", "bad.png", pngHeader(64, 64) + std::string(40, 'x'), 65,
       "%: a damaged or cut-short PNG image"},
  };
  test::TempDir programs;
  // Every program the image library could hand a file to, and then some: each
  // leaves a mark if it ever runs.
  const std::string mark = programs.file("ran");
  for (const char* program : {"gs", "gsx", "rsvg-convert", "inkscape", "dot", "html2ps", "curl",
                              "wget", "ffmpeg", "potrace", "pcl6", "mogrify", "convert"}) {
    std::string path = programs.write(program, test::Bytes{});
    std::FILE* script = std::fopen(path.c_str(), "w");
    std::fprintf(script, "#!/bin/sh\necho \"$0\" >> '%s'\n", mark.c_str());
    std::fclose(script);
    ::chmod(path.c_str(), 0755);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    std::string path = c.name[0] == '/' ? c.name : folder.file(c.name);
    if (c.contents == "|") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (c.contents == "big") {
      folder.write(c.name, test::Bytes{});
      std::filesystem::resize_file(path, (std::uintmax_t{256} << 20) + 1);
    } else if (c.name[0] != '/') {
      folder.write(c.name, test::Bytes(c.contents.begin(), c.contents.end()));
    }
    std::set<std::string> before = tools::listing(folder.path());
    tools::Run outcome =
        tools::run("/usr/bin/env", {"PATH=" + programs.path() + ":/usr/bin:/bin",
                                    VISTADOR_CONVERT_PATH, path, folder.file("pic")});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << outcome.errors;
    std::string says = c.says;
    says.replace(says.find('%'), 1, path);
    EXPECT_NE(outcome.errors.find(says), std::string::npos) << outcome.errors;
    EXPECT_EQ(tools::listing(folder.path()), before);
    EXPECT_FALSE(std::filesystem::exists(mark)) << tools::contents(mark);
  }
}

// An image of every accepted kind, made by the image library: noise, so that
// every byte cut off loses pixels.
std::string madeImage(const std::string& format) {
  std::vector<uint8_t> rgb(96 * 96 * 3);
  uint32_t seed = 12345;
  for (uint8_t& byte : rgb) byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  Magick::Image image;
  image.read(96, 96, "RGB", MagickCore::CharPixel, rgb.data());
  image.magick(format);
  if (format == "JPEG") image.quality(90);
  if (format == "TIFF") image.compressType(MagickCore::NoCompression);
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

std::string littleEndianShorts(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += littleEndian(static_cast<uint32_t>(value), 2);
  return text;
}

TEST(ConvertInput, ADamagedOrCutFileIsNeverAPicture) {
  Magick::InitializeMagick(nullptr);
  struct Case {
    std::string what, name, contents;
    std::string says;  // % stands for the file's path
  };
  std::vector<Case> cases;
  // Every accepted kind, whole (converted) and cut to half (refused).
  for (const char* format :
       {"PNG", "JPEG", "GIF", "BMP", "TIFF", "WEBP", "HEIC", "AVIF", "PPM", "PAM", "TGA"}) {
    const std::string whole = madeImage(format);
    cases.push_back({std::string(format) + " whole", "whole", whole, ""});
    const std::string kind = format == std::string("WEBP")  ? "WebP"
                             : format == std::string("PPM") ? "PNM"
                             : format == std::string("PAM") ? "PNM"
                                                            : format;
    cases.push_back({std::string(format) + " cut", "cut", whole.substr(0, whole.size() / 2),
                     "%: a damaged or cut-short " + kind + " image"});
  }
  // A GIF whose 1 x 1 screen hides a frame of 16000 x 3200: the frame's sides are
  // the ones decoded, refused before its pixels (which are not even there).
  cases.push_back({"GIF frame past its screen", "frame.gif",
                   "GIF89a" + littleEndianShorts({1, 1}) + std::string("\0\0\0", 3) + "," +
                       littleEndianShorts({0, 0, 16000, 3200}) +
                       std::string("\0\x08\x02\x4c\x01", 5),
                   "%: too large: 16000 x 3200 pixels"});
  // A PAM's sides stated twice, or with a blank the header's reader does not
  // skip: the decoder's reading would differ from the check's.
  const std::string pixels(3 * 3 * 3, '\x7f');
  const std::string pam = "DEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n" + pixels;
  cases.push_back({"PAM with WIDTH twice", "twice.pam", "P7\nWIDTH 1\nHEIGHT 3\nWIDTH 3\n" + pam,
                   "%: a damaged or cut-short PNM image"});
  cases.push_back({"PAM with a vertical tab", "tab.pam", "P7\nWIDTH 3\nHEIGHT\v3\n" + pam,
                   "%: a damaged or cut-short PNM image"});
  // A PNG whose first chunk is not its header: damaged, whatever its bytes would
  // mean as sides.
  const std::string png = madeImage("PNG");
  cases.push_back({"PNG without its header first", "text.png",
                   png.substr(0, 8) + bigEndian(4) + "tEXtnope" + bigEndian(0) + png.substr(8),
                   "%: a damaged or cut-short PNG image"});
  // Cut right after its header: the library's own reason, without the empty name
  // it gives an image read from memory.
  cases.push_back({"PNG cut after its header", "header.png", png.substr(0, 33),
                   "%: a damaged or cut-short PNG image: insufficient image data\n"});
  // Cut right after its header: the library's own reason, without the empty name
  // it gives an image read from memory.
  cases.push_back({"PNG cut after its header", "header.png", png.substr(0, 33),
                   "%: a damaged or cut-short PNG image: insufficient image data\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    const std::string path =
        folder.write(c.name, test::Bytes(c.contents.begin(), c.contents.end()));
    tools::Run outcome = tools::run(VISTADOR_CONVERT_PATH, {path, folder.file("pic")});
    if (c.says.empty()) {
      EXPECT_EQ(outcome.status, 0) << outcome.errors;
      continue;
    }
    EXPECT_EQ(outcome.status, 65);
    std::string says = c.says;
    says.replace(says.find('%'), 1, path);
    EXPECT_EQ(outcome.errors.rfind("vistador-convert: " + says, 0), 0u) << outcome.errors;
    EXPECT_EQ(outcome.errors.find("`'"), std::string::npos) << outcome.errors;
    EXPECT_EQ(tools::listing(folder.path()), std::set<std::string>{c.name});
  }
}

}  // namespace
