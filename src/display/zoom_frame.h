// Where a zoom frame's render rows go in display memory (display/zoom_renderer.cpp
// says why): 110 rows of kSamplesPerRenderRow samples, the first starting one
// render row before the top of the 64 KiB window, each the next screen row on.
#pragma once

#include <cstdint>

#include "platform/render_row.h"

inline constexpr uint16_t kRenderRows = 110;
inline constexpr uint16_t kFirstRowStart = 65215;  // -321 modulo 65,536
inline constexpr uint16_t kRowStep = 320;

// The display memory byte that every frame writes last: the last sample of its
// last render row. Rows go out in order, each sample by sample, and no earlier row
// reaches this byte, so a write to it ends a frame.
inline constexpr uint16_t kLastFrameByte = static_cast<uint16_t>(
    kFirstRowStart + (kRenderRows - 1) * kRowStep + (kSamplesPerRenderRow - 1));
static_assert(kLastFrameByte == 34879, "the last frame byte is screen row 108's last pixel");
