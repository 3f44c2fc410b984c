// Light as the eye mixes it: 8-bit sRGB values and linear light, computed with
// nothing but the four operations, so that every compiler and C library (the
// command line's and a web page's) gives the same bits from the same pixels.
#pragma once

#include <cstdint>

namespace convert {

// Linear light 0..1 of each 8-bit sRGB value.
struct LinearTable {
  float level[256];
  LinearTable();
};

// The sRGB value 0..255 (not rounded) of linear light, clamped to 0..1 first.
float encodedLight(float linear);

// sin(pi * x).
double sinPi(double x);

// x to the power `exponent`, for x >= 0 (0 for x <= 0).
double power(double x, double exponent);

}  // namespace convert
