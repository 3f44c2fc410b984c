/*
 * Encodes 8-bit pixels as PNG through libpng; the two public writers differ only in row length and
 * palette and share writePng. That function opens the output and lets libpng push encoded bytes
 * into it through onPngWrite. An error inside libpng jumps back to writePng's setjmp, with its
 * message kept in the shared PngWriting. The file is committed only once the whole picture is
 * encoded.
 */
#include "tools/common/png_file.h"

#include <png.h>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"

namespace {

// Reaches the callbacks as libpng's error pointer and io pointer alike; both members point at
// writePng's locals.
struct PngWriting {
  tool::OutputFile* file;
  std::string* message;
};

void onPngError(png_structp png, png_const_charp message) {
  auto* writing = static_cast<PngWriting*>(png_get_error_ptr(png));
  // After a failed write the file's own reason is already here, and the general "write failed"
  // must not replace it.
  if (writing->message->empty()) *writing->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep bytes, png_size_t count) {
  auto* writing = static_cast<PngWriting*>(png_get_io_ptr(png));
  if (!writing->file->write(bytes, count, *writing->message)) png_error(png, "write failed");
}

// Given a null flush function, libpng would use its own, which takes the io pointer for a FILE*.
void onPngFlush(png_structp) {}

// Either kind of picture: `palette` is null for RGB.
bool writePng(const PngTarget& target, int width, int height, const uint8_t* rows,
              size_t bytesPerRow, const std::array<uint8_t, 768>* palette, std::string& error) {
  tool::OutputFile file;
  if (!file.open(target.path, error)) return false;
  std::string failure;
  PngWriting writing{&file, &failure};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Changed after setjmp: without volatile its value after the jump would be indeterminate.
  volatile bool written = false;
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &writing, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
      png_color colours[256];
      for (int i = 0; i < 256; ++i)
        colours[i] = {(*palette)[i * 3], (*palette)[i * 3 + 1], (*palette)[i * 3 + 2]};
      png_set_PLTE(png, info, colours, 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, rows + static_cast<size_t>(y) * bytesPerRow);
    png_write_end(png, info);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  if (!written) {
    // A reason that already starts with "cannot write" must not get that prefix twice.
    error = failure.rfind("cannot write", 0) == 0
                ? failure
                : "cannot write " + tool::outputName(target.path) + ": " +
                      (failure.empty() ? "out of memory" : failure);
    return false;
  }
  if (!file.commit(target.replace, error)) return false;
  if (target.size != nullptr) *target.size = file.size();
  return true;
}

}  // namespace

bool writeRgbPng(const PngTarget& target, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error) {
  // `rgb` must hold width * 3 bytes for each row: 256 pixels make a row of 768.
  return writePng(target, width, height, rgb.data(), static_cast<size_t>(width) * 3, nullptr,
                  error);
}

bool writeIndexedPng(const PngTarget& target, int width, int height,
                     const std::vector<uint8_t>& pixels, const std::array<uint8_t, 768>& palette,
                     std::string& error) {
  return writePng(target, width, height, pixels.data(), static_cast<size_t>(width), &palette,
                  error);
}
