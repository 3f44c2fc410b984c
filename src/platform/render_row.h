// A render row of the zoom: the samples that one row of the frame writes
// (platform/zoom_rows.h says where they go).
#pragma once

#include <cstdint>

inline constexpr uint16_t kSamplesPerRenderRow = 321;
