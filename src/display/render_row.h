// A render row of the zoom: the samples that one row of the frame writes.
#pragma once

#include <cstdint>

inline constexpr uint16_t kSamplesPerRenderRow = 321;
