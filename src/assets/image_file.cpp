#include "assets/image_file.h"

#include "app/io_check.h"
#include "assets/loop_counters.h"
#include "assets/texture_buffer.h"
#include "platform/dos.h"

namespace {
constexpr uint32_t kPixelsStart = 4;
}

void loadImage(const ShortString& name) {
  FileHandle file = 0;
  checkIo(fileOpenRead(name.text, name.length, file), IoSite::ImageOpen);
  checkIo(fileSeek(file, kPixelsStart), IoSite::ImageSeek);
  uint32_t size = 0;
  checkIo(fileSize(file, size), IoSite::ImageSize);

  // A file shorter than its header wraps to a huge count, so its first read runs
  // past the end and stops the program; a longer file than the buffer holds is cut
  // to the pixel bytes that fit.
  uint32_t pixelBytes = size - kPixelsStart;
  if (pixelBytes > kMaxPixelBytes) pixelBytes = kMaxPixelBytes;
  auto count = static_cast<uint16_t>(pixelBytes);

  for (loopI = 1; loopI <= count; ++loopI) {
    uint8_t pixel = 0;
    checkIo(fileRead(file, &pixel, 1), IoSite::ImageRead);
    TextureBuffer[loopI] = static_cast<uint8_t>(pixel + 1);
  }
  checkIo(fileClose(file), IoSite::ImageClose);
}
