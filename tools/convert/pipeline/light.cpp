/*
 * Computes a logarithm, an exponential and a sine by short series, and from them the sRGB curve
 * both ways. power chains the first two; LinearTable and encodedLight call it for the curved part
 * and use a straight line near black. Nothing is kept between calls.
 */
#include "tools/convert/pipeline/light.h"

#include <cmath>

namespace convert {

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kPi = 3.14159265358979323846;

// frexp, floor and ldexp are exact everywhere; the rest is + - * / in a fixed order.
double logarithm(double x) {
  int exponent = 0;
  double mantissa = std::frexp(x, &exponent);  // 0.5 <= mantissa < 1
  // Bringing the mantissa into about 0.707..1.414 keeps s small enough for twelve terms; 0.6
  // becomes 1.2 with the exponent one lower.
  if (mantissa < 0.70710678118654752440) {
    mantissa *= 2;
    --exponent;
  }
  // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| < 0.172.
  double s = (mantissa - 1) / (mantissa + 1), s2 = s * s, sum = 1.0 / 23;
  for (int k = 21; k >= 1; k -= 2) sum = sum * s2 + 1.0 / k;
  return exponent * kLn2 + 2 * s * sum;
}

double exponential(double y) {
  // y = 1 splits into whole = 1 and r of about 0.307.
  double whole = std::floor(y / kLn2 + 0.5);
  double r = y - whole * kLn2, sum = 1;  // |r| <= 0.35
  for (int n = 18; n >= 1; --n) sum = 1 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(whole));
}

}  // namespace

double power(double x, double exponent) {
  if (x <= 0) return 0;
  return exponential(exponent * logarithm(x));
}

double sinPi(double x) {
  double turns = std::floor(x + 0.5), t = (x - turns) * kPi;  // |t| <= pi / 2
  double t2 = t * t, sum = 1;
  for (int n = 21; n >= 3; n -= 2) sum = 1 - sum * t2 / (n * (n - 1));
  double value = t * sum;
  // The sine changes sign with each whole step: x = 1.25 gives turns = 1 and t = pi / 4, so about
  // -0.707.
  return std::fmod(turns, 2.0) == 0 ? value : -value;
}

LinearTable::LinearTable() {
  for (int v = 0; v < 256; ++v) {
    double encoded = v / 255.0;
    level[v] = static_cast<float>(encoded <= 0.04045 ? encoded / 12.92
                                                     : power((encoded + 0.055) / 1.055, 2.4));
  }
}

float encodedLight(float linear) {
  double l = linear < 0 ? 0 : linear > 1 ? 1 : linear;
  double encoded = l <= 0.0031308 ? l * 12.92 : 1.055 * power(l, 1 / 2.4) - 0.055;
  return static_cast<float>(encoded * 255);
}

}  // namespace convert
