// TextureBuffer: the picture as the renderer reads it.
//
// Entry k + 1 holds picture byte k plus one (modulo 256), so that together with the
// palette landing one colour register higher, pixel byte v shows palette entry v.
// Entry 0 is never loaded; it and every entry not loaded hold 0.
#pragma once

#include <cstdint>

inline constexpr uint16_t kTextureBufferSize = 16902;
// The most pixel bytes a picture file can put into the buffer (entries 1..16,901).
inline constexpr uint16_t kMaxPixelBytes = kTextureBufferSize - 1;

extern uint8_t TextureBuffer[kTextureBufferSize];
