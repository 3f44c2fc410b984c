/*
 * Turns an RGBA image of any shape into a fixed square of colours on black. squarePicture picks
 * the source region and where it lands, and resampleInto fills that part of the square. The
 * resampling runs in two passes, rows and then columns, each using weights that tapsFor works out
 * once per output column or row. Pixels become linear light over black on the way in and sRGB
 * values again only after the second pass.
 */
#include "tools/convert/pipeline/square_picture.h"

#include <algorithm>
#include <cmath>

#include "tools/convert/pipeline/light.h"

namespace convert {

namespace {

constexpr int kLobes = 3;

double lanczos(double x) {
  if (x < 0) x = -x;
  // At zero the formula below would divide 0 by 0; its limit there is 1.
  if (x < 1e-9) return 1;
  if (x >= kLobes) return 0;
  constexpr double kPiSquared = 9.86960440108935861883;
  return kLobes * sinPi(x) * sinPi(x / kLobes) / (kPiSquared * x * x);
}

// The source samples that make one resampled sample, and their shares.
struct Taps {
  int first = 0;
  std::vector<float> share;
};

// Resampling `from` samples to `to`: sample i covers the source from i * from / to
// to (i + 1) * from / to; when shrinking, the filter widens with the step.
std::vector<Taps> tapsFor(int from, int to) {
  std::vector<Taps> taps(static_cast<size_t>(to));
  // widen stays at 1 when enlarging, so the filter never becomes narrower than three source
  // samples to a side.
  const double step = static_cast<double>(from) / to, widen = std::max(step, 1.0);
  const double reach = kLobes * widen;
  for (int i = 0; i < to; ++i) {
    // Centres are measured in source samples, sample j having its middle at j + 0.5. From 256 to
    // 128, step is 2 and reach 6: output 0 has its centre at 1 and takes samples 0 to 7, the last
    // with weight 0 as it lies past the reach.
    const double centre = (i + 0.5) * step;
    int first = std::max(0, static_cast<int>(std::floor(centre - reach)));
    int last = std::min(from - 1, static_cast<int>(std::ceil(centre + reach)));
    Taps& t = taps[static_cast<size_t>(i)];
    t.first = first;
    double total = 0;
    std::vector<double> weights;
    for (int j = first; j <= last; ++j) {
      weights.push_back(lanczos((j + 0.5 - centre) / widen));
      total += weights.back();
    }
    // Dividing by the total makes the shares add up to 1, so a flat area keeps its brightness,
    // also at the borders where part of the filter is cut off.
    for (double w : weights) t.share.push_back(static_cast<float>(w / total));
  }
  return taps;
}

struct Linear {
  float red, green, blue;
};

Linear linearPixel(const LinearTable& table, const uint8_t* p) {
  // Scaling linear light by alpha is the same as laying the pixel over black.
  float alpha = p[3] / 255.0f;
  return {table.level[p[0]] * alpha, table.level[p[1]] * alpha, table.level[p[2]] * alpha};
}

// The filter has negative lobes, so sums can fall slightly outside 0..1 near sharp edges;
// encodedLight clamps them.
Rgb encoded(const Linear& l) {
  return {encodedLight(l.red), encodedLight(l.green), encodedLight(l.blue)};
}

// The region [x0, x0 + width) x [y0, y0 + height) of the image, `stride` pixels a
// row, resampled to outWidth x outHeight and placed at (atX, atY) in `square`.
void resampleInto(const uint8_t* rgba, size_t stride, int x0, int y0, int width, int height,
                  int outWidth, int outHeight, int atX, int atY, std::vector<Rgb>& square) {
  auto source = [&](int x, int y) {
    return rgba + ((static_cast<size_t>(y0 + y) * stride) + static_cast<size_t>(x0 + x)) * 4;
  };
  auto target = [&](int x, int y) -> Rgb& {
    return square[static_cast<size_t>(atY + y) * kPictureSize + static_cast<size_t>(atX + x)];
  };
  const LinearTable table;
  // Without a change of size, opaque pixels are copied exactly and only the others go through
  // linear light to be laid over black.
  if (outWidth == width && outHeight == height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = source(x, y);
        target(x, y) = p[3] == 255 ? Rgb{static_cast<float>(p[0]), static_cast<float>(p[1]),
                                         static_cast<float>(p[2])}
                                   : encoded(linearPixel(table, p));
      }
    return;
  }
  // Across first, row by row, then down.
  const std::vector<Taps> across = tapsFor(width, outWidth), down = tapsFor(height, outHeight);
  std::vector<Linear> row(static_cast<size_t>(width));
  // Holds every source row at its final width, since the downward pass mixes several rows for each
  // output pixel.
  std::vector<Linear> narrowed(static_cast<size_t>(outWidth) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = linearPixel(table, source(x, y));
    for (int x = 0; x < outWidth; ++x) {
      const Taps& t = across[static_cast<size_t>(x)];
      Linear sum{0, 0, 0};
      for (size_t k = 0; k < t.share.size(); ++k) {
        const Linear& s = row[static_cast<size_t>(t.first) + k];
        sum.red += s.red * t.share[k];
        sum.green += s.green * t.share[k];
        sum.blue += s.blue * t.share[k];
      }
      narrowed[static_cast<size_t>(y) * static_cast<size_t>(outWidth) + static_cast<size_t>(x)] =
          sum;
    }
  }
  for (int y = 0; y < outHeight; ++y) {
    const Taps& t = down[static_cast<size_t>(y)];
    for (int x = 0; x < outWidth; ++x) {
      Linear sum{0, 0, 0};
      for (size_t k = 0; k < t.share.size(); ++k) {
        const Linear& s =
            narrowed[(static_cast<size_t>(t.first) + k) * static_cast<size_t>(outWidth) +
                     static_cast<size_t>(x)];
        sum.red += s.red * t.share[k];
        sum.green += s.green * t.share[k];
        sum.blue += s.blue * t.share[k];
      }
      target(x, y) = encoded(sum);
    }
  }
}

}  // namespace

std::vector<Rgb> squarePicture(const uint8_t* rgba, int width, int height, Framing framing) {
  std::vector<Rgb> square(static_cast<size_t>(kPictureSize) * kPictureSize, Rgb{0, 0, 0});
  const size_t stride = static_cast<size_t>(width);
  if (framing == Framing::crop) {
    int side = std::min(width, height);
    // A 300 x 200 image gives side 200 and starts at x = 50, y = 0.
    resampleInto(rgba, stride, (width - side) / 2, (height - side) / 2, side, side, kPictureSize,
                 kPictureSize, 0, 0, square);
    return square;
  }
  // The longer side becomes the picture's; the shorter keeps the image's shape.
  const int64_t longer = std::max(width, height);
  auto scaled = [&](int64_t length) {
    // Adding longer before dividing by twice longer rounds to the nearest pixel: in a 300 x 200
    // image, 200 becomes 51500 / 600 = 85. The lower bound of 1 keeps a very thin image from
    // vanishing.
    return static_cast<int>(
        std::max<int64_t>(1, (length * kPictureSize * 2 + longer) / (2 * longer)));
  };
  int outWidth = scaled(width), outHeight = scaled(height);
  // Halving the leftover centres the image: 85 rows leave 43, with 21 black ones above and 22
  // below.
  resampleInto(rgba, stride, 0, 0, width, height, outWidth, outHeight,
               (kPictureSize - outWidth) / 2, (kPictureSize - outHeight) / 2, square);
  return square;
}

}  // namespace convert
