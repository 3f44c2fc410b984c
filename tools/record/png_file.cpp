/*
 * Encodes rows of 8-bit pixels with libpng into a temporary file, then renames it over the target.
 * Both public functions end in writePng and differ only in the bytes of a row and in whether a
 * palette is passed. libpng reports a failure by jumping back to the setjmp in writePng, after
 * onPngError has put its message into the caller's error string. Once the temporary file is open,
 * success and failure alike pass through one clean-up that closes it and then renames or removes
 * it.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct PngFailure {
  std::string* message;
};

void onPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  *failure->message = message;
  // libpng requires that its error handler does not return, so control goes back to writePng's
  // setjmp with a nonzero value.
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// Either kind of picture: `palette` is null for RGB.
bool writePng(const std::string& path, int width, int height, const uint8_t* rows,
              size_t bytesPerRow, const std::array<uint8_t, 768>* palette, std::string& error) {
  // Written beside the target and renamed, so no half-written picture is left.
  std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  PngFailure failure{&error};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Volatile so that its value is settled when libpng jumps back: a local changed after setjmp is
  // otherwise indeterminate then.
  volatile bool written = false;
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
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
  if (png == nullptr || info == nullptr) error = "out of memory";
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may show only here. The check on
  // `written` keeps an earlier libpng message from being replaced.
  if (std::fclose(file) != 0 && written) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    written = false;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    written = false;
  }
  if (!written) std::remove(temporary.c_str());
  return written;
}

}  // namespace

bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error) {
  return writePng(path, width, height, rgb.data(), static_cast<size_t>(width) * 3, nullptr, error);
}

bool writeIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& pixels, const std::array<uint8_t, 768>& palette,
                     std::string& error) {
  return writePng(path, width, height, pixels.data(), static_cast<size_t>(width), &palette, error);
}
