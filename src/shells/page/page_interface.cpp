/*
 * Builds one constant JSON text from the shared structs' own sizes and offsets, and hands out a
 * pointer to it.
 */
#include "shells/page/page_interface.h"

#include "machine/pc.h"
#include "shells/page/json_text.h"

namespace page {
namespace {

// The lambda is called on the spot and constexpr makes the compiler run it, so the text exists
// before any call.
constexpr JsonText kInterface = [] {
  JsonText json;
  // Reordering a struct's fields corrects these numbers by itself (in Drawing, width is 4, runs
  // 12, firstRow 16), but a new field needs its own entry here.
  json.open()
      .number("textBufferBytes", kTextBufferBytes)
      .number("zoomMode", pc::kMode13h)
      .open("drawing")
      .number("bytes", sizeof(Drawing))
      .number("runsMost", frontend::Changes::kMost)
      .number("pixels", offsetof(Drawing, pixels))
      .number("width", offsetof(Drawing, width))
      .number("height", offsetof(Drawing, height))
      .number("runs", offsetof(Drawing, runs))
      .number("firstRow", offsetof(Drawing, firstRow))
      .number("rowCount", offsetof(Drawing, rowCount))
      .close()
      .open("gpuFrame")
      .number("bytes", sizeof(GpuFrame))
      .number("changed", offsetof(GpuFrame, changed))
      .number("graphics", offsetof(GpuFrame, graphics))
      .number("scanLinesPerRow", offsetof(GpuFrame, scanLinesPerRow))
      .number("rowsShown", offsetof(GpuFrame, rowsShown))
      .number("memory", offsetof(GpuFrame, memory))
      .number("colours", offsetof(GpuFrame, colours))
      .number("text", offsetof(GpuFrame, text))
      .number("cursorColumn", offsetof(GpuFrame, cursorColumn))
      .number("cursorRow", offsetof(GpuFrame, cursorRow))
      .number("cursorShown", offsetof(GpuFrame, cursorShown))
      .number("font", offsetof(GpuFrame, font))
      .close()
      .close();
  return json;
}();

}  // namespace

// The constant has static storage, so the pointer stays good after the call and nobody frees it.
const char* interfaceText() { return kInterface.text(); }

}  // namespace page
