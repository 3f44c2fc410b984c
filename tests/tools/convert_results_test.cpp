// The converter's results checked against numbers worked out apart from its
// code: how it resamples stripes and edges, the exact entries its dithering picks
// on a small picture, how close its 256 colours come, and the palette's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/convert/pipeline/dac_quantiser.h"
#include "tools/convert/pipeline/seamless_tile.h"
#include "tools/convert/pipeline/square_picture.h"
#include "tools/convert/pipeline/vistador_convert.h"

namespace {

using convert::Rgb;

// An sRGB value 0..255 as linear light 0..1.
double linearLight(double value) {
  const double v = value / 255;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A square grey image, each column black or white.
template <typename White>
std::vector<uint8_t> columns(int side, White white) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint8_t v = white(x) ? 255 : 0;
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  return rgba;
}

// Stripes a pixel wide, shrunk by a step that is not a whole number, are far
// finer than the picture can hold: what stays is the light of half of them, sRGB
// 187.5 (DAC level 46, shown as 186), the same in every pixel. A filter not
// widened with the step lets them through as bands of other greys.
TEST(ConvertResults, FineStripesShrinkToAnEvenGrey) {
  for (int side : {300, 333, 384}) {
    SCOPED_TRACE(side);
    const std::vector<uint8_t> rgba = columns(side, [](int x) { return x % 2 == 1; });
    uint8_t picture[VISTADOR_CONVERT_PICTURE_BYTES], palette[VISTADOR_CONVERT_PALETTE_BYTES];
    ASSERT_GE(vistador_convert_pixels(rgba.data(), side, side, 0, picture, palette, nullptr), 1);
    // Away from the edges, where the filter runs off the image.
    for (int y = 8; y < 120; ++y)
      for (int x = 8; x < 120; ++x) {
        const uint8_t* levels = &palette[picture[4 + y * 128 + x] * 3];
        ASSERT_EQ(levels[0], 46) << x << ", " << y;
        ASSERT_EQ(levels[1], 46) << x << ", " << y;
        ASSERT_EQ(levels[2], 46) << x << ", " << y;
      }
  }
}

// Black left of a hard edge, white right of it, the edge on the boundary between
// picture columns b - 1 and b. Each picture column's sample centre is the middle
// of the stretch of image it covers, and the filter is the same either side of
// it, so columns b - 1 - k and b + k mirror each other: their light adds up to
// exactly 1, and the edge's two columns are one darker and one lighter than half.
// Further out the picture is black and white.
TEST(ConvertResults, AHardEdgeFallsBetweenTheColumnsEitherSideOfIt) {
  struct Case {
    int side, edge;  // the image's side and its first white column
    int boundary;    // edge * 128 / side, a whole number
  };
  const Case cases[] = {
      {256, 128, 64},  // step 2
      {300, 150, 64},  // step 2.34375
      {300, 75, 32},
      {160, 125, 100},  // step 1.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.side << " edge at " << c.edge);
    const std::vector<uint8_t> rgba = columns(c.side, [&](int x) { return x >= c.edge; });
    const std::vector<Rgb> square =
        convert::squarePicture(rgba.data(), c.side, c.side, convert::Framing::crop);
    auto light = [&](int x) { return linearLight(square[64 * 128 + static_cast<size_t>(x)].red); };
    EXPECT_LT(light(c.boundary - 1), 0.25);
    EXPECT_GT(light(c.boundary), 0.75);
    for (int k = 0; k < 8; ++k)
      EXPECT_NEAR(light(c.boundary - 1 - k) + light(c.boundary + k), 1.0, 1e-4) << k;
    for (int x = 0; x < c.boundary - 8; ++x) ASSERT_NEAR(light(x), 0.0, 1e-4) << x;
    for (int x = c.boundary + 8; x < 128; ++x) ASSERT_NEAR(light(x), 1.0, 1e-4) << x;
  }
}

// Transparent pixels show the screen's black: a pixel's light is its alpha's share
// of its colour's, kept or resampled alike. White at alpha 128 is light 128 / 255
// = 0.50196, sRGB 1.055 * 0.50196^(1 / 2.4) - 0.055 = 0.73666, 187.85 on the
// 8-bit scale: level 46 (shown 186; 47 shows 190). At alpha 64, light 0.25098 is
// 137.21: level 34 (shown 138).
TEST(ConvertResults, TransparentPixelsShowTheScreensBlack) {
  struct Case {
    uint8_t red, green, blue, alpha;
    uint8_t levels[3];
  };
  const Case cases[] = {
      {255, 0, 0, 255, {63, 0, 0}},
      {255, 0, 0, 0, {0, 0, 0}},
      {255, 255, 255, 128, {46, 46, 46}},
      {255, 255, 255, 64, {34, 34, 34}},
  };
  for (const Case& c : cases)
    for (int side : {128, 200}) {
      SCOPED_TRACE(::testing::Message()
                   << "alpha " << int(c.alpha) << ", " << side << " x " << side);
      std::vector<uint8_t> rgba;
      for (int k = 0; k < side * side; ++k)
        rgba.insert(rgba.end(), {c.red, c.green, c.blue, c.alpha});
      uint8_t picture[VISTADOR_CONVERT_PICTURE_BYTES], palette[VISTADOR_CONVERT_PALETTE_BYTES];
      ASSERT_EQ(vistador_convert_pixels(rgba.data(), side, side, 0, picture, palette, nullptr), 1);
      EXPECT_EQ((std::vector<int>(palette, palette + 3)),
                (std::vector<int>{c.levels[0], c.levels[1], c.levels[2]}));
    }
}

// Floyd-Steinberg on a 4 x 3 grey picture of 1.25 with one pixel of 4: its two
// DAC colours, black and grey 4 (level 1), are the palette, entries 0 and 1, and
// each pixel takes the nearer of 0 and 4 to what it wants (below 2: black).
// Rows go right, left, right; each pixel passes on its error times its share,
// 16 / (16 + d), d the largest difference from a neighbour: 2.75 next to the 4,
// so 16 / 18.75 = 0.85333; 1 in column 0. Of what it passes on, 7/16 goes ahead,
// 3/16 below behind, 5/16 below, 1/16 below ahead. Worked by hand, wanted =
// pixel + carried -> shown, passed on:
//   row 0 (both): (0,0) 1.25 -> 0, 1.25; (1,0) 1.25 + 0.54688 -> 0, 1.53333;
//                 (2,0) 1.92083 -> 0, 1.63911; (3,0) 1.96711 -> 0, 1.67860
//   not wrapping: (3,1) 1.87701 -> 0, 1.60171; (2,1) 4 + 1.62354 -> 4, 1.38542;
//                 (1,1) 2.72075 -> 4, -1.09163; (0,1) 1.45054 -> 0, 1.45054;
//                 (0,2) 1.63507 -> 0; (1,2) 1.98277 -> 0; (2,2) 2.31861 -> 4;
//                 (3,2) 1.38258 -> 0
//   wrapping (what leaves one side comes in at the other): (3,1) also takes
//                 3/16 of (0,0)'s 1.25: 2.11138 -> 4, -1.61162; (2,1) 4.21771 -> 4;
//                 (1,1) 2.19590 -> 4; (0,1) 1.35951 -> 0; row 2: 1.27645,
//                 1.59387, 1.51372, 1.43129 -> all 0
TEST(ConvertResults, DitheringAWorkedExample) {
  std::vector<Rgb> pixels(12, Rgb{1.25f, 1.25f, 1.25f});
  pixels[1 * 4 + 2] = {4, 4, 4};
  struct Case {
    bool wraps;
    std::vector<uint8_t> entries;
  };
  const Case cases[] = {
      {false, {0, 0, 0, 0, /**/ 0, 1, 1, 0, /**/ 0, 0, 1, 0}},
      {true, {0, 0, 0, 0, /**/ 0, 1, 1, 1, /**/ 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wraps ? "wrapping" : "not wrapping");
    const convert::IndexedPicture picture =
        convert::quantise(pixels, 4, 3, convert::Dither::floydSteinberg, c.wraps);
    ASSERT_EQ(picture.coloursUsed, 2);
    EXPECT_EQ((std::vector<int>(picture.levels.begin(), picture.levels.begin() + 6)),
              (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(picture.pixels, c.entries);
  }
}

// A flat grey of 1.25 between black and grey 4 (one pixel of 4 in the last
// corner puts it in the palette): each two rows, one taken each way, show the
// grey's light, 2 x 64 x 1.25 / 4 = 40 of their 128 pixels grey 4 (each row
// alone a few more or fewer, by what it passes down). A row taken right to left
// that still passed its error rightward would hand it to pixels already shown:
// about 32.
TEST(ConvertResults, EachTwoRowsOfADitheredGreyKeepItsLight) {
  std::vector<Rgb> pixels(64 * 8, Rgb{1.25f, 1.25f, 1.25f});
  pixels.back() = {4, 4, 4};
  const convert::IndexedPicture picture =
      convert::quantise(pixels, 64, 8, convert::Dither::floydSteinberg, false);
  ASSERT_EQ(picture.coloursUsed, 2);
  for (int y = 0; y < 8; y += 2) {
    const auto rows = picture.pixels.begin() + y * 64;
    EXPECT_NEAR(std::count(rows, rows + 128, 1), 40, 2) << "rows " << y << " and " << y + 1;
  }
}

// With --tile the picture is repeated side by side, so its dithering carries
// across the right edge to the left. The steps are each checked on their own
// above; this checks the converter takes them in order with the wrap on for a
// tile only (and that the wrap shows in this picture at all).
TEST(ConvertResults, ATileIsDitheredAcrossItsEdges) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 150; ++x)
      rgba.insert(rgba.end(),
                  {static_cast<uint8_t>(x * 255 / 149), static_cast<uint8_t>((x * y) % 251),
                   static_cast<uint8_t>(y * 3), 255});
  for (bool tile : {false, true}) {
    SCOPED_TRACE(tile ? "tile" : "no tile");
    uint8_t picture[VISTADOR_CONVERT_PICTURE_BYTES], palette[VISTADOR_CONVERT_PALETTE_BYTES];
    vistador_convert_pixels(rgba.data(), 150, 150,
                            VISTADOR_CONVERT_DITHER | (tile ? VISTADOR_CONVERT_TILE : 0), picture,
                            palette, nullptr);
    std::vector<Rgb> square = convert::squarePicture(rgba.data(), 150, 150, convert::Framing::crop);
    if (tile) convert::makeSeamless(square, 128);
    for (bool wraps : {false, true}) {
      const convert::IndexedPicture steps =
          convert::quantise(square, 128, 128, convert::Dither::floydSteinberg, wraps);
      EXPECT_EQ(std::equal(steps.pixels.begin(), steps.pixels.end(), picture + 4), wraps == tile)
          << (wraps ? "wrapping" : "not wrapping");
    }
  }
}

// A colour wheel, brighter and bluer down and across: 16,384 colours.
std::vector<Rgb> colourWheel() {
  std::vector<Rgb> pixels;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const double angle = x / 128.0 * 6.283, radius = y / 128.0;
      pixels.push_back({static_cast<float>(127.5 + 127.5 * radius * std::cos(angle)),
                        static_cast<float>(127.5 + 127.5 * radius * std::sin(angle)),
                        static_cast<float>(255.0 * y / 127 * x / 127)});
    }
  return pixels;
}

// The shown 8-bit colour of an entry.
std::array<double, 3> entryColour(const convert::IndexedPicture& picture, int entry) {
  const uint8_t* levels = &picture.levels[static_cast<size_t>(entry) * 3];
  auto shown = [](uint8_t level) { return static_cast<double>(level << 2 | level >> 4); };
  return {shown(levels[0]), shown(levels[1]), shown(levels[2])};
}

// The mean squared difference between wanted and shown colours, weighing green 4,
// blue 3 and red 2 (over 9): what the palette's choice and refinement minimise.
// The quantiser's result does not depend on the compiler or library, so the
// bound can sit just above today's 15.862: with any two weights swapped it is
// 16.06 to 17.73, without the ten rounds of refinement 16.30.
TEST(ConvertResults, TheQuantisersColoursComeCloseToThePicture) {
  const std::vector<Rgb> wanted = colourWheel();
  const convert::IndexedPicture picture =
      convert::quantise(wanted, 128, 128, convert::Dither::none, false);
  EXPECT_EQ(picture.coloursUsed, 256);
  double error = 0;
  for (size_t k = 0; k < wanted.size(); ++k) {
    const std::array<double, 3> shown = entryColour(picture, picture.pixels[k]);
    const double red = shown[0] - wanted[k].red, green = shown[1] - wanted[k].green,
                 blue = shown[2] - wanted[k].blue;
    error += (2 * red * red + 4 * green * green + 3 * blue * blue) / 9;
  }
  error /= static_cast<double>(wanted.size());
  EXPECT_LT(error, 15.9);
}

// The palette runs from dark to light (luma, 0.299 R + 0.587 G + 0.114 B of the
// shown colours), whether the picture's own colours are the palette or chosen.
TEST(ConvertResults, ThePaletteRunsFromDarkToLight) {
  std::vector<Rgb> few;  // 64 DAC colours in no order of brightness
  for (int k = 0; k < 128 * 128; ++k) {
    const int c = k / 256;
    few.push_back({static_cast<float>((c * 37 % 64) << 2), static_cast<float>((c * 11 % 64) << 2),
                   static_cast<float>((c * 53 % 64) << 2)});
  }
  for (const std::vector<Rgb>& pixels : {few, colourWheel()}) {
    const convert::IndexedPicture picture =
        convert::quantise(pixels, 128, 128, convert::Dither::none, false);
    SCOPED_TRACE(picture.coloursUsed);
    ASSERT_GT(picture.coloursUsed, 32);
    double before = -1;
    for (int entry = 0; entry < picture.coloursUsed; ++entry) {
      const std::array<double, 3> rgb = entryColour(picture, entry);
      const double luma = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
      EXPECT_GE(luma, before) << entry;
      before = luma;
    }
  }
}

}  // namespace
