// The converter's header reader against the image library's own look at the same
// bytes with the same decoder: whatever sides the reader states for a file it
// lets through are the sides the decoder finds, or the decoder refuses the file.
// (A reader that said 1 x 1 for a frame of 16000 x 3200 would let the decoder
// take half a gigabyte before any check.)
//
// The input: the file's bytes.
#include <Magick++.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tools/convert/image_kind.h"
#include "tools/convert/pipeline/convert_pixels.h"

// The image library keeps a PNM's comment when it only looks at the header: its
// leak, not the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libMagickCore-6\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Magick::InitializeMagick(nullptr);
  // The library on this thread alone, as in the converter.
  Magick::ResourceLimits::thread(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const convert::ImageKind kind = convert::imageKindOf(data, size);
  // Only what the reader lets through on its own word: sides stated and taken.
  if (!kind.coder || kind.damaged || kind.width == 0 ||
      !convert::takesImageOf(kind.width, kind.height))
    return 0;
  Magick::Image image;
  image.quiet(true);
  image.subImage(0);
  image.subRange(1);
  image.magick(kind.coder);
  try {
    image.ping(Magick::Blob(data, size));
  } catch (const std::exception&) {
    return 0;  // refused by the decoder
  }
  if (image.columns() == 0 && image.rows() == 0) return 0;
  FUZZ_CHECK(static_cast<int64_t>(image.columns()) == kind.width &&
                 static_cast<int64_t>(image.rows()) == kind.height,
             std::string(kind.coder) + ": the reader says " + std::to_string(kind.width) + " x " +
                 std::to_string(kind.height) + ", the decoder " + std::to_string(image.columns()) +
                 " x " + std::to_string(image.rows()));
  return 0;
}
