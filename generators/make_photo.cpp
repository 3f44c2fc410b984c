// make_photo: draws the gallery's "photograph", a lake at sunset under a range of
// hills, entirely from numbers: smooth gradients, soft clouds, hazy ridges, a
// rippled reflection and film grain, the things a real photo asks of a converter.
//
//   make_photo FILE.png [WIDTH HEIGHT]
//
// The same numbers give the same picture; nothing is read from anywhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shells/host/exit_statuses.h"
#include "tools/common/command_line.h"
#include "tools/common/png_file.h"
#include "tools/common/tool_process.h"

namespace {

struct Colour {
  double r, g, b;
};

Colour mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

uint32_t hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

double lattice(int x, int y, uint32_t seed) { return (hash(x, y, seed) & 0xFFFF) / 65535.0; }

// Value noise, 0..1, smooth between whole coordinates.
double noise(double x, double y, uint32_t seed) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  double fx = smooth(x - ix), fy = smooth(y - iy);
  double top = lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * fx;
  double bottom =
      lattice(ix, iy + 1, seed) + (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * fx;
  return top + (bottom - top) * fy;
}

// Several octaves of noise, 0..1.
double fractal(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += noise(x, y, seed + static_cast<uint32_t>(i)) * amplitude;
    total += amplitude;
    x *= 2.03;
    y *= 2.03;
    amplitude *= 0.5;
  }
  return sum / total;
}

struct Scene {
  int width, height;
  double horizon;  // 0..1 down the picture
  double sunX = 0.62, sunY = 0.40;

  // The height of a ridge above the horizon at x (0..1), as a share of the picture.
  double ridge(double x, int layer) const {
    double base = layer == 0 ? 0.20 : 0.11;
    double rough = fractal(x * (layer == 0 ? 3.0 : 6.0), layer * 7.5, 11 + layer * 5, 6);
    return base * (0.35 + rough) * (layer == 0 ? 1.0 - 0.4 * x : 0.8 + 0.5 * x);
  }

  Colour sky(double x, double y) const {
    const Colour zenith{22, 38, 92}, middle{120, 92, 150}, glow{250, 150, 70}, rim{255, 214, 140};
    double t = y / horizon;
    Colour c = t < 0.55 ? mix(zenith, middle, smooth(t / 0.55))
                        : mix(middle, glow, smooth((t - 0.55) / 0.45));
    double dx = (x - sunX) * width / height, dy = y - sunY;
    double d = std::sqrt(dx * dx + dy * dy);
    c = mix(c, rim, 0.75 * std::exp(-d * 9));
    if (d < 0.035) c = mix(c, Colour{255, 246, 220}, smooth((0.035 - d) / 0.006));
    // Clouds: long soft streaks, lit from below near the sun.
    double cloud = fractal(x * 3, y * 14, 3, 5);
    cloud = smooth((cloud - 0.52) * 4) * smooth((horizon - y) / horizon * 3);
    Colour lit = mix(Colour{90, 60, 100}, Colour{255, 170, 120}, std::exp(-d * 4));
    return mix(c, lit, cloud * 0.8);
  }

  Colour land(double x, double y, double top, int layer) const {
    // Haze: the far ridge takes on the sky's colour; the near one is dark, with
    // trees and a lighter slope facing the sun.
    Colour far = mix(Colour{70, 60, 110}, sky(x, horizon * 0.92), 0.45);
    Colour near{28, 30, 40};
    Colour c = layer == 0 ? far : near;
    double detail = fractal(x * 40, y * 40, 21 + layer, 4);
    double slope = (ridge(x + 0.002, layer) - ridge(x - 0.002, layer)) * (sunX > x ? 1 : -1);
    c = mix(c, Colour{c.r * 1.5 + 20, c.g * 1.3 + 10, c.b * 1.1}, std::clamp(slope * 40, 0.0, 0.6));
    double depth = (y - top) / (horizon - top + 1e-9);
    c = mix(c, Colour{c.r * 0.7, c.g * 0.7, c.b * 0.75}, depth * 0.5);
    return mix(c, Colour{c.r * 0.6, c.g * 0.75, c.b * 0.6}, detail * (layer == 0 ? 0.3 : 0.9));
  }

  // Above the water line: sky, then the far and the near ridge.
  Colour above(double x, double y) const {
    for (int layer = 1; layer >= 0; --layer) {
      double top = horizon - ridge(x, layer);
      if (y >= top) return land(x, y, top, layer);
    }
    return sky(x, y);
  }

  Colour at(int px, int py) const {
    double x = (px + 0.5) / width, y = (py + 0.5) / height;
    Colour c;
    if (y < horizon) {
      c = above(x, y);
    } else {
      // The lake: the scene mirrored, broken up by ripples, darker and bluer.
      double depth = (y - horizon) / (1 - horizon);
      double ripple = (fractal(x * 8, y * 120, 41, 4) - 0.5) * 0.03 * (0.3 + depth);
      double mirrored = std::max(horizon - (y - horizon) * 1.05, 0.0);
      c = above(std::clamp(x + ripple, 0.0, 1.0), mirrored);
      c = mix(c, Colour{15, 25, 45}, 0.25 + 0.45 * depth);
      double sparkle = fractal(x * 60, y * 300, 57, 2);
      double nearSun = std::exp(-std::fabs(x - sunX) * 14) * (1 - depth);
      if (sparkle > 0.62) c = mix(c, Colour{255, 220, 160}, nearSun * (sparkle - 0.62) * 2.5);
      // The near shore: reeds against the water.
      double shore = 0.86 + 0.05 * fractal(x * 5, 1, 61, 4);
      double reed = fractal(x * 220, y * 6, 67, 2);
      if (y > shore || (y > shore - 0.08 * reed * reed && reed > 0.55))
        c = mix(Colour{18, 20, 14}, Colour{60, 52, 30}, fractal(x * 90, y * 90, 71, 3) * 0.7);
    }
    // Film grain.
    double grain = (lattice(px, py, 97) - 0.5) * 10;
    return {c.r + grain, c.g + grain, c.b + grain};
  }
};

}  // namespace

int main(int argc, char** argv) {
  constexpr tool::Synopsis kSynopsis = {
      .usage = "FILE.png [WIDTH HEIGHT]",
      .more = "  draws the gallery's photograph (default 480 x 320)\n"};
  tool::prepareProcess("make-photo");
  std::vector<std::string> names;
  if (int status = tool::readNames(argc, argv, kSynopsis, names); status >= 0) return status;
  if (names.size() != 1 && names.size() != 3) return tool::usageError("needs FILE.png", kSynopsis);
  const bool sized = names.size() == 3;
  int width = sized ? std::atoi(names[1].c_str()) : 480,
      height = sized ? std::atoi(names[2].c_str()) : 320;
  if (width < 16 || height < 16 || width > 8192 || height > 8192) {
    return tool::usageError("WIDTH and HEIGHT from 16 to 8192", kSynopsis);
  }
  Scene scene{width, height, 0.58};
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Colour c = scene.at(x, y);
      for (double channel : {c.r, c.g, c.b})
        rgb.push_back(static_cast<uint8_t>(std::clamp(std::lround(channel), 0L, 255L)));
    }
  std::string error;
  if (!writeRgbPng({names[0]}, width, height, rgb, error)) {
    tool::printMessage("%s\n", error.c_str());
    return host::kCannotWrite;
  }
  return 0;
}
