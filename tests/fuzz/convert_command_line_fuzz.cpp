// vistador-convert with any command line: a defined status, no crash, no
// temporary file left, nothing written outside its folder.
//
// The input: the arguments, separated by NUL bytes. The folder holds a 128 x 128
// PNG in a few DAC colours (a.png), a 1 x 1 GIF (b.gif), a PNG cut short
// (c.png) and a file that is no image (d.txt); pictures of few colours keep each
// conversion quick.
#include <Magick++.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/tool_command_line.h"
#include "tools/convert/convert_run.h"
#include "tools/convert/source_image.h"

namespace {

std::string encoded(int side, const char* format) {
  Magick::Image image(Magick::Geometry(side, side), Magick::Color("#000000"));
  image.fillColor(Magick::Color("#41C3FF"));
  image.draw(Magick::DrawableRectangle(0, 0, side / 2, side / 2));
  image.magick(format);
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::quietTool(argc, argv);
  // "-" reads the image from standard input: an empty one, never the terminal's.
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing < 0 || ::dup2(nothing, 0) != 0) return 1;
  ::close(nothing);
  // The library as the converter starts it, but without its time limit: that
  // counts from the process's start, and one fuzzing process runs for many
  // minutes (the library would end it as a conversion that took too long).
  std::string error;
  if (!convert::startImageLibrary((*argv)[0], error)) return 1;
  MagickCore::SetMagickResourceLimit(MagickCore::TimeResource,
                                     MagickCore::MagickSizeType{~0ull >> 1});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string png = encoded(128, "PNG");
  static const std::map<std::string, std::string> files = {{"a.png", png},
                                                           {"b.gif", encoded(1, "GIF")},
                                                           {"c.png", png.substr(0, png.size() / 2)},
                                                           {"d.txt", "no image\n"}};
  static const std::set<int> statuses = {0, 64, 65, 66, 71, 73, 74};
  std::vector<std::string> words;
  if (!fuzz::commandLine(data, size, "vistador-convert", 1000, words)) return 0;
  fuzz::runTool(runConverter, words, files, statuses);
  return 0;
}
