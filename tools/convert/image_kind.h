// What kind of file an image file is, by the bytes it begins with (never by its
// name): one of the raster formats the converter decodes, or a kind it refuses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace convert {

struct ImageKind {
  const char* coder = nullptr;  // the image library's decoder for it; null: not decoded
  const char* name = nullptr;   // what to call it in a message; null: not a kind known here
  // The sides of the image its decoder will decode (for a GIF its first frame's),
  // when the header states them where they can be read here; 0 when not.
  int64_t width = 0, height = 0;
  // The header is not what its kind's decoder reads (a PNG whose first chunk is
  // not its header, a PAM header garbled or with a side stated twice, a GIF cut
  // before its first frame): the file is damaged.
  bool damaged = false;
};

// The raster formats decoded, for messages.
inline constexpr const char* kAcceptedKinds =
    "PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC, AVIF, PNM and TGA";

// The kind of the file that begins with `bytes` (`size` of them: the whole file,
// or as much of it as holds the header).
ImageKind imageKindOf(const uint8_t* bytes, size_t size);

}  // namespace convert
