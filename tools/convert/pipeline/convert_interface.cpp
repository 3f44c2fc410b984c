// The converter's module for a web page (web/build.mk; the host's converter has
// the header): what its script passes and gets back, as JSON text that the
// script reads once instead of keeping copies of vistador_convert.h's numbers.
#include "tools/convert/pipeline/square_picture.h"
#include "tools/convert/pipeline/vistador_convert.h"

namespace {

// The preview shows each of the picture's pixels as 2 x 2.
constexpr int kPreviewSide = 2 * convert::kPictureSize;
static_assert(kPreviewSide * kPreviewSide * 3 == VISTADOR_CONVERT_PREVIEW_BYTES);

// {"name":number,...}, written while compiling: the module holds the finished
// text. A text longer than the array does not compile.
class JsonNumbers {
 public:
  constexpr JsonNumbers& number(const char* name, long long value) {
    put(length_ == 0 ? '{' : ',');
    put('"');
    while (*name) put(*name++);
    put('"');
    put(':');
    if (value < 0) put('-');
    unsigned long long rest = value < 0 ? 0ull - value : value;
    char digits[20] = {};
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest > 0);
    while (count > 0) put(digits[--count]);
    return *this;
  }
  constexpr JsonNumbers& end() {
    put('}');
    return *this;
  }
  constexpr const char* text() const { return text_; }

 private:
  constexpr void put(char c) { text_[length_++] = c; }

  char text_[320] = {};
  int length_ = 0;
};

constexpr JsonNumbers kInterface = [] {
  JsonNumbers json;
  json.number("fit", VISTADOR_CONVERT_FIT)
      .number("tile", VISTADOR_CONVERT_TILE)
      .number("dither", VISTADOR_CONVERT_DITHER)
      .number("pictureBytes", VISTADOR_CONVERT_PICTURE_BYTES)
      .number("paletteBytes", VISTADOR_CONVERT_PALETTE_BYTES)
      .number("previewBytes", VISTADOR_CONVERT_PREVIEW_BYTES)
      .number("previewSide", kPreviewSide)
      .number("badArguments", VISTADOR_CONVERT_BAD_ARGUMENTS)
      .number("tooLarge", VISTADOR_CONVERT_TOO_LARGE)
      .end();
  return json;
}();

}  // namespace

extern "C" __attribute__((export_name("vistador_convert_interface"))) const char*
vistadorConvertInterface() {
  return kInterface.text();
}
