// The recorder's GIF encoder, on one thread or several: whatever frames go in,
// giflib's decoder and the tests' strict one give each of them back, pixel for
// pixel in its colours (giflib with its delay), and the file is the same
// whatever the number of threads.
//
// The input: byte 0 the frames' width (1..24), byte 1 their height (1..24),
// byte 2 the threads (1..3); then frames until the input ends, each a byte of
// flags (bit 0: a palette of its own, from the next 8 bytes' colours; bits 1..7:
// its delay, 1..128), a byte of how many of its pixels change, and the changes:
// a byte of place and a byte of colour register each.
#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/tools/strict_gif.h"
#include "tools/record/gif_file.h"

namespace {

struct Frame {
  record::FramePicture picture;
  int delay;
};

std::vector<Frame> framesOf(const uint8_t* data, size_t size, int width, int height) {
  std::vector<Frame> frames;
  record::FramePicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width * height), 0);
  for (int i = 0; i < 256; ++i)
    for (int channel = 0; channel < 3; ++channel)
      picture.palette[i * 3 + channel] = static_cast<uint8_t>(i * (channel + 1));
  size_t at = 0;
  while (at + 2 <= size && frames.size() < 12) {
    const uint8_t flags = data[at++], changes = data[at++];
    if (flags & 1) {
      for (int i = 0; i < 8 && at < size; ++i, ++at)
        picture.palette[(data[at] * 3 + i) % 768] = static_cast<uint8_t>(data[at] * 37 + i);
    }
    for (int i = 0; i < changes && at + 2 <= size; ++i, at += 2)
      picture.pixels[data[at] % picture.pixels.size()] = data[at + 1];
    frames.push_back({picture, 1 + (flags >> 1)});
  }
  return frames;
}

std::string fileBytes(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

// The file written for these frames on `jobs` threads.
std::string encoded(const std::vector<Frame>& frames, int width, int height, unsigned jobs) {
  const std::string path = fuzz::scratchFolder() + "/frames.gif";
  record::GifAnimation gif;
  std::string error;
  FUZZ_CHECK(gif.open(path, width, height, jobs, error), error);
  for (const Frame& frame : frames) FUZZ_CHECK(gif.add(frame.picture, frame.delay, error), error);
  FUZZ_CHECK(gif.finish(true, error), error);
  return fileBytes(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int width = 1 + data[0] % 24, height = 1 + data[1] % 24;
  const unsigned jobs = 1 + data[2] % 3;
  const std::vector<Frame> frames = framesOf(data + 3, size - 3, width, height);
  if (frames.empty()) return 0;
  const std::string bytes = encoded(frames, width, height, jobs);
  if (jobs > 1) FUZZ_CHECK(bytes == encoded(frames, width, height, 1), "threads changed the file");

  // Decoded by giflib, each frame drawn over the last as its disposal says.
  const std::string path = fuzz::scratchFolder() + "/frames.gif";
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  FUZZ_CHECK(gif != nullptr, "giflib cannot open it");
  FUZZ_CHECK(DGifSlurp(gif) == GIF_OK,
             GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "");
  FUZZ_CHECK(gif->SWidth == width && gif->SHeight == height, "screen");
  FUZZ_CHECK(gif->ImageCount == static_cast<int>(frames.size()), "frame count");
  std::vector<uint8_t> canvas(static_cast<size_t>(width * height) * 3, 0);
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    const GifImageDesc& place = image.ImageDesc;
    const ColorMapObject* colours = place.ColorMap ? place.ColorMap : gif->SColorMap;
    FUZZ_CHECK(colours != nullptr && place.Left + place.Width <= width &&
                   place.Top + place.Height <= height,
               "frame " + std::to_string(k) + " outside the screen or without colours");
    for (int y = 0; y < place.Height; ++y)
      for (int x = 0; x < place.Width; ++x) {
        const int index = image.RasterBits[y * place.Width + x];
        FUZZ_CHECK(index < colours->ColorCount, "a register past the colour table");
        const GifColorType colour = colours->Colors[index];
        uint8_t* pixel = &canvas[(static_cast<size_t>(place.Top + y) * width + place.Left + x) * 3];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
      }
    GraphicsControlBlock control{};
    FUZZ_CHECK(DGifSavedExtensionToGCB(gif, k, &control) == GIF_OK, "no delay");
    FUZZ_CHECK(control.DelayTime == frames[k].delay, "delay of frame " + std::to_string(k));
    const record::FramePicture& wanted = frames[k].picture;
    for (size_t i = 0; i < wanted.pixels.size(); ++i)
      for (int channel = 0; channel < 3; ++channel)
        FUZZ_CHECK(canvas[i * 3 + channel] == wanted.palette[wanted.pixels[i] * 3 + channel],
                   "frame " + std::to_string(k) + " pixel " + std::to_string(i));
  }
  DGifCloseFile(gif, &code);
  // And by the tests' strict decoder, which forgives nothing the format forbids.
  const test::StrictGif strict = test::readStrictGif(path);
  FUZZ_CHECK(strict.fault.empty(), strict.fault);
  FUZZ_CHECK(strict.frames.size() == frames.size(), "strict frame count");
  for (size_t k = 0; k < frames.size(); ++k)
    FUZZ_CHECK(test::rgbBytes(strict.frames[k]) == record::rgbOfFrame(frames[k].picture),
               "strict frame " + std::to_string(k));
  return 0;
}
