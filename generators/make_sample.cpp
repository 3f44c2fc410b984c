// make_sample: writes Vistador's sample picture, a banded gas-giant surface.
//
//   make_sample OUTDIR
//
// writes OUTDIR/jupiter.vga (the 128 x 128 picture) and OUTDIR/jupiter.pal (its palette).
//
// jupiter.vga is 16,388 bytes: four zero header bytes, then 128 rows of 128 pixel bytes, top row
// first, each row left to right. A pixel byte v is shown in the colour of palette entry v.
// jupiter.pal is 768 bytes: 256 entries of red, green, blue, each a 6-bit DAC level 0..63.
//
// The demo repeats the tile endlessly in both directions, so everything here is periodic over
// 128 pixels: the noise lattices wrap, every sinusoid has a whole number of periods across the
// tile, and distances to the storm and the eddies are measured on the torus. Everything is done
// in integer fixed point, so the output is the same bytes on every machine and compiler.
//
// Palette layout:
//   entries   0..207  the cloud ramp, dark chocolate -> rust -> orange-brown -> ochre -> tan ->
//                     cream -> pale cream; the bands and eddies use only these.
//   entries 208..255  the storm ramp, deep brick -> red-orange -> salmon -> cream. Its last entry
//                     matches the cream of the collar around the storm, so the storm's rim blends
//                     into the surrounding clouds, and entry 255 is an ordinary picture colour.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "shells/host/exit_statuses.h"
#include "tools/common/command_line.h"
#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/tool_process.h"

namespace {

using std::int64_t;
using std::uint32_t;
using std::uint8_t;

constexpr int kSize = 128;                  // the tile is kSize x kSize pixels
constexpr int kHeaderBytes = 4;             // zero bytes in front of the pixels
constexpr int kOne = 1 << 16;               // 1.0 in Q16, used for tones, weights and fractions
constexpr int kPx = 1 << 8;                 // one pixel in Q8, used for positions
constexpr int kTorus = kSize * kPx;         // tile width in Q8
constexpr int kCloudEntries = 208;          // palette entries 0..207
constexpr int kStormFirst = kCloudEntries;  // palette entries 208..255
constexpr int kStormEntries = 256 - kStormFirst;

// ---------------------------------------------------------------------------------------------
// Integer helpers

// Wraps a Q8 position into [0, kTorus).
int wrap(int v) { return ((v % kTorus) + kTorus) % kTorus; }

// Shortest signed Q8 offset from a to b on the torus, in [-kTorus/2, kTorus/2).
int torus_delta(int a, int b) { return wrap(b - a + kTorus / 2) - kTorus / 2; }

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Linear interpolation, t in Q16.
int lerp(int a, int b, int t) {
  return a + static_cast<int>((static_cast<int64_t>(b - a) * t) >> 16);
}

// Smoothstep of a Q16 fraction (clamped to 0..1), result in Q16.
int smoothstep(int t) {
  t = clamp(t, 0, kOne);
  const int64_t tt = static_cast<int64_t>(t) * t >> 16;
  return static_cast<int>(tt * (3 * kOne - 2 * t) >> 16);
}

// Quintic fade 6t^5 - 15t^4 + 10t^3 of a Q16 fraction, result in Q16; used between lattice
// points so the noise has no visible creases.
int fade(int t) {
  const int64_t t1 = t;
  const int64_t t3 = ((t1 * t1) >> 16) * t1 >> 16;
  const int64_t inner = ((t1 * (6 * t1 - 15 * kOne)) >> 16) + 10 * kOne;
  return static_cast<int>(t3 * inner >> 16);
}

// Sine of a phase given in 1/65536ths of a turn, result in Q14 (-16384..16384). Uses the
// rational approximation 16p / (5 - 4p) on each half turn, with p = x(1 - x) for the position x
// inside the half turn; it is within 0.2% of the true sine, plenty for cloud shapes.
int isin(uint32_t phase) {
  const int64_t h = phase & 0x7FFF;   // position within the half turn, 0..32767
  const int64_t p = h * (32768 - h);  // up to 2^28
  const int64_t s = (p << 18) / ((5LL << 30) - 4 * p);
  return (phase & 0x8000) ? -static_cast<int>(s) : static_cast<int>(s);
}

int icos(uint32_t phase) { return isin(phase + 0x4000); }

// Phase (1/65536 turn) of k whole periods across the tile at Q8 position v.
uint32_t tile_phase(int k, int v) {
  return static_cast<uint32_t>(static_cast<int64_t>(k) * wrap(v) * 65536 / kTorus);
}

// A small fixed PRNG (32-bit xorshift) for placing the eddies.
struct XorShift32 {
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Uniform-ish integer in [lo, hi].
  int range(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
  }
};

// Integer hash of a lattice point, result in -32768..32767.
int lattice_value(int ix, int iy, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(ix) * 0x8DA6B343u ^ static_cast<uint32_t>(iy) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<int>(h & 0xFFFF) - 32768;
}

// Value noise on a lattice of nx x ny cells stretched over the tile, so it wraps exactly at the
// tile edges. Position in Q8 pixels, result in -32768..32767.
int tile_noise(int x, int y, int nx, int ny, uint32_t seed) {
  x = wrap(x);
  y = wrap(y);
  const int cw = kTorus / nx;  // cell width and height in Q8
  const int ch = kTorus / ny;
  const int ix = x / cw;
  const int iy = y / ch;
  const int fx = fade(static_cast<int>(static_cast<int64_t>(x % cw) * kOne / cw));
  const int fy = fade(static_cast<int>(static_cast<int64_t>(y % ch) * kOne / ch));
  const int ix1 = (ix + 1) % nx;
  const int iy1 = (iy + 1) % ny;
  const int top = lerp(lattice_value(ix, iy, seed), lattice_value(ix1, iy, seed), fx);
  const int bottom = lerp(lattice_value(ix, iy1, seed), lattice_value(ix1, iy1, seed), fx);
  return lerp(top, bottom, fy);
}

// Fractal sum of `octaves` layers of tile_noise, each with twice the lattice density and half
// the weight of the one before; result roughly in -32768..32767.
int tile_fbm(int x, int y, int nx, int ny, int octaves, uint32_t seed) {
  int64_t sum = 0;
  int64_t weight_total = 0;
  int weight = 256;
  for (int o = 0; o < octaves; ++o) {
    sum += static_cast<int64_t>(tile_noise(x, y, nx, ny, seed + 101u * o)) * weight;
    weight_total += weight;
    nx *= 2;
    ny *= 2;
    weight /= 2;
  }
  return static_cast<int>(sum * 3 / (weight_total * 2));  // mild gain, the sum rarely peaks
}

// ---------------------------------------------------------------------------------------------
// Palette

struct Rgb {
  int r, g, b;  // DAC levels 0..63
};

struct Stop {
  int entry;
  Rgb colour;
};

// Fills palette entries stops[0].entry..stops.back().entry by linear interpolation.
template <std::size_t N>
void fill_ramp(std::array<Rgb, 256>& pal, const std::array<Stop, N>& stops) {
  for (std::size_t s = 0; s + 1 < N; ++s) {
    const Stop& a = stops[s];
    const Stop& b = stops[s + 1];
    const int span = b.entry - a.entry;
    for (int e = a.entry; e <= b.entry; ++e) {
      const int t = e - a.entry;
      // Rounded integer interpolation of each DAC level.
      auto mix = [&](int u, int v) { return (u * (span - t) + v * t + span / 2) / span; };
      pal[e] = {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g),
                mix(a.colour.b, b.colour.b)};
    }
  }
}

// The cream that both ramps share: the collar around the storm and palette entry 255.
constexpr Rgb kCollarCream{59, 52, 38};
constexpr int kCollarEntry = 180;  // cloud-ramp entry holding kCollarCream

std::array<Rgb, 256> make_palette() {
  std::array<Rgb, 256> pal{};
  // The cloud ramp. The path wanders a little in hue (the tan dips in red and gains blue) so
  // that neighbouring entries differ and the bands have distinct characters.
  fill_ramp(pal, std::array<Stop, 8>{{{0, {13, 6, 3}},
                                      {36, {32, 12, 6}},
                                      {76, {47, 23, 10}},
                                      {112, {55, 37, 15}},
                                      {144, {50, 40, 25}},
                                      {kCollarEntry, kCollarCream},
                                      {196, {61, 57, 46}},
                                      {kCloudEntries - 1, {63, 61, 53}}}});
  // The storm ramp, darkest first, ending on the collar cream.
  fill_ramp(pal, std::array<Stop, 5>{{{kStormFirst, {28, 8, 5}},
                                      {224, {44, 15, 8}},
                                      {236, {54, 27, 15}},
                                      {246, {58, 40, 27}},
                                      {255, kCollarCream}}});
  return pal;
}

// ---------------------------------------------------------------------------------------------
// Picture

// One latitude band: its height in pixels and its tone (Q16; 0 = darkest rust belt, 1 = palest
// zone). The heights add up to the tile height, so the band sequence repeats seamlessly.
struct Band {
  int height;
  int tone;
};

constexpr int pct(int percent) { return percent * kOne / 100; }

constexpr std::array<Band, 12> kBands{{
    {14, pct(86)},  // cream zone
    {6, pct(60)},   // thin tan belt
    {8, pct(80)},   // cream zone
    {16, pct(20)},  // wide rust / orange-brown belt
    {6, pct(46)},   // ochre
    {18, pct(94)},  // bright zone that holds the storm
    {14, pct(30)},  // orange-brown belt
    {8, pct(62)},   // tan
    {5, pct(12)},   // thin dark rust belt
    {12, pct(54)},  // ochre zone
    {10, pct(78)},  // cream
    {11, pct(26)},  // brown belt
}};

// Tone of the undisturbed band pattern at Q8 latitude y: flat inside a band, blending smoothly
// over a few pixels at each border.
int band_tone(int y) {
  y = wrap(y);
  constexpr int kBlend = 5 * kPx / 2;  // half-width of the blend at a border
  int top = 0;
  for (std::size_t i = 0; i < kBands.size(); ++i) {
    const int bottom = top + kBands[i].height * kPx;
    if (y < bottom) {
      const Band& prev = kBands[(i + kBands.size() - 1) % kBands.size()];
      const Band& next = kBands[(i + 1) % kBands.size()];
      const Band& here = kBands[i];
      if (y - top < kBlend) {  // near the top border: blend from the band above
        const int t = (y - top + kBlend) * (kOne / 2) / kBlend;
        return lerp(prev.tone, here.tone, smoothstep(t));
      }
      if (bottom - y < kBlend) {  // near the bottom border: blend into the band below
        const int t = (y - (bottom - kBlend)) * (kOne / 2) / kBlend;
        return lerp(here.tone, next.tone, smoothstep(t));
      }
      return here.tone;
    }
    top = bottom;
  }
  return kBands[0].tone;  // not reached
}

// Latitude (Q8) of the border below band i.
int band_border(std::size_t i) {
  int y = 0;
  for (std::size_t k = 0; k <= i; ++k) y += kBands[k].height * kPx;
  return y;
}

// A vortex twists the cloud pattern around its centre. Distances are elliptical (rx by ry
// pixels, Q8) so a vortex can be wider than it is tall; the twist is `turn` (1/65536 turns,
// signed) at the centre, falling smoothly to zero at the edge.
struct Vortex {
  int cx, cy;  // centre, Q8
  int rx, ry;  // radii, Q8
  int turn;    // twist at the centre, 1/65536 turns
};

// Moves the sample point (x, y) backwards along the vortex's flow. Points outside the vortex
// are left alone, so the effect stays local and the tile edges are unaffected.
void apply_vortex(const Vortex& v, int& x, int& y) {
  const int dx = torus_delta(v.cx, x);
  const int dy = torus_delta(v.cy, y);
  // Position relative to the ellipse, Q12 (4096 = on the rim).
  const int64_t ux = static_cast<int64_t>(dx) * 4096 / v.rx;
  const int64_t uy = static_cast<int64_t>(dy) * 4096 / v.ry;
  const int64_t r2 = (ux * ux + uy * uy) >> 8;  // Q16, kOne = on the rim
  if (r2 >= kOne) return;
  const int64_t falloff = (kOne - r2) * (kOne - r2) >> 16;  // Q16
  const uint32_t angle = static_cast<uint32_t>(v.turn * falloff >> 16);
  const int c = icos(angle);
  const int s = isin(angle);
  // Rotate in the circle the ellipse maps to, then map back.
  const int64_t rx = (ux * c - uy * s) >> 14;
  const int64_t ry = (ux * s + uy * c) >> 14;
  x = wrap(v.cx + static_cast<int>(rx * v.rx / 4096));
  y = wrap(v.cy + static_cast<int>(ry * v.ry / 4096));
}

// The great oval storm: centre and semi-axes in Q8.
constexpr int kStormX = 84 * kPx;
constexpr int kStormY = 59 * kPx;
constexpr int kStormA = 21 * kPx;
constexpr int kStormB = 11 * kPx;

// Elliptical distance from the storm centre, Q16 (kOne = on the storm's rim), and the position
// in the storm's own unit-circle frame (Q12).
struct StormPos {
  int64_t ux, uy, e2;
};

StormPos storm_pos(int x, int y) {
  const int64_t ux = static_cast<int64_t>(torus_delta(kStormX, x)) * 4096 / kStormA;
  const int64_t uy = static_cast<int64_t>(torus_delta(kStormY, y)) * 4096 / kStormB;
  return {ux, uy, (ux * ux + uy * uy) >> 8};
}

// Integer square root of a non-negative 64-bit value.
int64_t isqrt(int64_t v) {
  int64_t r = 0;
  int64_t bit = int64_t{1} << 62;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

// Palette entry for a pixel inside the storm. The storm is a spiral of red-orange cloud, darkest
// in a ring some way out, with a paler salmon core, turning to cream at the rim.
int storm_entry(const StormPos& p) {
  const int e = static_cast<int>(isqrt(p.e2 << 16));  // radius, Q16
  // Spin the interior: inner rings turn further, which winds the noise into spiral arms.
  const uint32_t spin = static_cast<uint32_t>(static_cast<int64_t>(kOne - e) * 80000 >> 16);
  const int c = icos(spin);
  const int s = isin(spin);
  const int64_t sx = (p.ux * c - p.uy * s) >> 14;  // Q12, unit circle
  const int64_t sy = (p.ux * s + p.uy * c) >> 14;
  // Sample noise in the spun frame, mapped back to pixels so the texture is storm-sized.
  const int nx = static_cast<int>(sx * kStormA / 4096);
  const int ny = static_cast<int>(sy * kStormB / 4096);
  const int swirl = tile_fbm(nx * 3, ny * 3, 2, 8, 3, 0x5EED);  // 3x: finer than the clouds

  // Radial profile: salmon core, deep red ring near 0.6 of the radius, cream at the rim.
  int t;
  if (e < pct(35)) {
    t = lerp(pct(52), pct(40), smoothstep(e * 100 / 35));
  } else if (e < pct(62)) {
    t = lerp(pct(40), pct(18), smoothstep((e - pct(35)) * 100 / 27));
  } else {
    t = lerp(pct(18), kOne, smoothstep((e - pct(62)) * 100 / 38));
  }
  // Noise is strongest in the body of the storm and fades out at the rim, where the storm
  // colour has to meet the collar exactly.
  const int rim = smoothstep((kOne - e) * 5);
  t += static_cast<int>(static_cast<int64_t>(swirl) * rim / 140000);
  t = clamp(t, 0, kOne);
  return kStormFirst + (t * (kStormEntries - 1) + kOne / 2) / kOne;
}

// The small eddies that curl the band borders, placed along the borders with a fixed PRNG.
std::vector<Vortex> make_eddies() {
  std::vector<Vortex> eddies;
  XorShift32 rng{0x1234ABCDu};
  for (std::size_t i = 0; i < kBands.size(); ++i) {
    const int border = band_border(i);
    // Shear alternates from border to border, so the eddies alternate their sense of turning.
    const int sense = (i % 2 == 0) ? 1 : -1;
    const int count = rng.range(2, 3);
    const int spacing = kTorus / count;
    const int offset = rng.range(0, kTorus - 1);
    for (int k = 0; k < count; ++k) {
      Vortex v;
      v.cx = wrap(offset + k * spacing + rng.range(-12, 12) * kPx);
      v.cy = wrap(border + rng.range(-1, 1) * kPx);
      v.rx = rng.range(7, 12) * kPx;
      v.ry = v.rx * rng.range(55, 80) / 100;
      v.turn = sense * rng.range(18000, 30000);
      // Keep the eddies clear of the storm, which has its own flow.
      const StormPos sp = storm_pos(v.cx, v.cy);
      if (sp.e2 < 3 * kOne) continue;
      eddies.push_back(v);
    }
  }
  return eddies;
}

// Computes the palette entry of every pixel, row by row.
std::vector<uint8_t> make_picture() {
  const std::vector<Vortex> eddies = make_eddies();
  // The storm drags the nearby bands around itself.
  const Vortex storm_flow{kStormX, kStormY, kStormA * 17 / 10, kStormB * 20 / 10, 26000};

  std::vector<uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize);
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      const int x0 = px * kPx + kPx / 2;  // pixel centre
      const int y0 = py * kPx + kPx / 2;
      uint8_t& out = pixels[static_cast<std::size_t>(py) * kSize + px];

      const StormPos sp = storm_pos(x0, y0);
      if (sp.e2 < kOne) {
        out = static_cast<uint8_t>(storm_entry(sp));
        continue;
      }

      // Follow the flow back to where this pixel's cloud came from.
      int x = x0;
      int y = y0;
      apply_vortex(storm_flow, x, y);
      for (const Vortex& v : eddies) apply_vortex(v, x, y);

      // Turbulent displacement of the latitude: broad waves along the bands plus stretched
      // noise, so the borders ripple and tear without losing the banding.
      int dy = 0;
      dy += isin(tile_phase(3, x) + tile_phase(2, y)) * 3 / 2;
      dy += isin(tile_phase(7, x) + tile_phase(2, y) + 0x3000) * 3 / 4;
      dy >>= 6;  // to Q8: amplitudes of about 1.5 and 0.75 pixels
      // Some stretches of each band are calm and some are torn up: a slow noise sets how
      // strongly the fine turbulence acts, from 30% to 100%.
      const int stormy = pct(30) + smoothstep(tile_noise(x, y, 3, 4, 0xCA1A) + kOne / 2) * 7 / 10;
      const int warp =
          static_cast<int>(static_cast<int64_t>(tile_fbm(x, y, 4, 16, 3, 0xC10D)) * stormy >> 16);
      dy += warp * 5 / 128;  // up to about 5 pixels
      // Sideways drift, so the fine texture streaks along the bands.
      const int dx = tile_fbm(x, y, 2, 8, 3, 0xD21F) * 12 / 128;

      const int yw = y + dy;
      const int xw = x + dx;
      int t = band_tone(yw);

      // Fine structure inside the bands: thin streaks along the latitude and a soft mottling.
      t += isin(tile_phase(23, yw) + static_cast<uint32_t>(tile_fbm(xw, yw, 8, 8, 2, 0xF00D))) / 8;
      t += tile_fbm(xw, yw, 8, 32, 2, 0xBEEF) / 8;

      // Pale collar around the storm: the clouds turn cream just outside its rim.
      const int64_t e2 = sp.e2;
      if (e2 < 2 * kOne) {
        const int w = smoothstep(static_cast<int>((2 * kOne - e2)));  // 1 at the rim
        const int collar = kCollarEntry * kOne / (kCloudEntries - 1);
        t = lerp(t, collar, w);
      }

      t = clamp(t, 0, kOne);
      out = static_cast<uint8_t>((static_cast<int64_t>(t) * (kCloudEntries - 1) + kOne / 2) / kOne);
    }
  }
  return pixels;
}

// ---------------------------------------------------------------------------------------------
// Output

// Writes bytes to dir/name through a temporary file in the same directory, renamed into place
// only once it is completely written. Returns an error message, or an empty string on success.
std::string write_file(const std::filesystem::path& dir, const std::string& name,
                       const std::vector<uint8_t>& bytes) {
  tool::OutputFile file;
  std::string error;
  if (!file.open((dir / name).string(), error) || !file.write(bytes.data(), bytes.size(), error) ||
      !file.commit(true, error)) {
    return error;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  constexpr tool::Synopsis kSynopsis = {
      .usage = "OUTDIR",
      .more = "  draws the sample picture: writes OUTDIR/jupiter.vga and OUTDIR/jupiter.pal\n"};
  tool::prepareProcess("make-sample");
  std::vector<std::string> names;
  if (int status = tool::readNames(argc, argv, kSynopsis, names); status >= 0) return status;
  if (names.size() != 1) return tool::usageError("needs OUTDIR", kSynopsis);
  const std::filesystem::path dir = names[0];
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    tool::printMessage("%s is not a folder\n", tool::shownName(dir.string()).c_str());
    return host::kCannotWrite;
  }

  std::vector<uint8_t> picture(kHeaderBytes, 0);
  const std::vector<uint8_t> pixels = make_picture();
  picture.insert(picture.end(), pixels.begin(), pixels.end());

  std::vector<uint8_t> palette;
  palette.reserve(768);
  for (const Rgb& c : make_palette()) {
    palette.push_back(static_cast<uint8_t>(c.r));
    palette.push_back(static_cast<uint8_t>(c.g));
    palette.push_back(static_cast<uint8_t>(c.b));
  }

  for (const auto& [name, bytes] :
       {std::pair{"jupiter.vga", &picture}, std::pair{"jupiter.pal", &palette}}) {
    const std::string error = write_file(dir, name, *bytes);
    if (!error.empty()) {
      tool::printMessage("%s\n", error.c_str());
      return host::kCannotWrite;
    }
  }
  return 0;
}
