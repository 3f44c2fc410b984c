// The converter's module for the page (web/CMakeLists.txt; the host's converter
// has the header): what its script passes and gets back, as JSON text that the
// script reads once instead of keeping copies of vistador_convert.h's numbers.
#include "shells/page/json_text.h"
#include "tools/convert/pipeline/square_picture.h"
#include "tools/convert/pipeline/vistador_convert.h"

namespace page {
namespace {

// The preview shows each of the picture's pixels as 2 x 2.
constexpr int kPreviewSide = 2 * convert::kPictureSize;
static_assert(kPreviewSide * kPreviewSide * 3 == VISTADOR_CONVERT_PREVIEW_BYTES);

constexpr JsonText kInterface = [] {
  JsonText json;
  json.open()
      .number("fit", VISTADOR_CONVERT_FIT)
      .number("tile", VISTADOR_CONVERT_TILE)
      .number("dither", VISTADOR_CONVERT_DITHER)
      .number("pictureBytes", VISTADOR_CONVERT_PICTURE_BYTES)
      .number("paletteBytes", VISTADOR_CONVERT_PALETTE_BYTES)
      .number("previewBytes", VISTADOR_CONVERT_PREVIEW_BYTES)
      .number("previewSide", kPreviewSide)
      .number("badArguments", VISTADOR_CONVERT_BAD_ARGUMENTS)
      .number("tooLarge", VISTADOR_CONVERT_TOO_LARGE)
      .close();
  return json;
}();

}  // namespace
}  // namespace page

extern "C" __attribute__((export_name("vistador_convert_interface"))) const char*
vistadorConvertInterface() {
  return page::kInterface.text();
}
