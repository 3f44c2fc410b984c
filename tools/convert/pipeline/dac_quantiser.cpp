#include "tools/convert/pipeline/dac_quantiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace convert {

namespace {

// How much a difference in each channel counts: green most, then blue, then red,
// roughly as the eye weighs them.
constexpr float kWeight[3] = {2.0f, 4.0f, 3.0f};
constexpr int kRefinements = 10;
// Dithering: the error a pixel carries on is shared out in full where the picture
// is smooth and less where it is busy, falling to half where neighbouring pixels
// differ by kBusy a channel; what a pixel takes in is capped at kMostCarried a
// channel, so that no far-off colour lands in a smooth area.
constexpr float kBusy = 16.0f;
constexpr float kMostCarried = 24.0f;

float channel(const Rgb& colour, int axis) {
  return axis == 0 ? colour.red : axis == 1 ? colour.green : colour.blue;
}

float distance(const Rgb& a, const Rgb& b) {
  float dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return kWeight[0] * dr * dr + kWeight[1] * dg * dg + kWeight[2] * db * db;
}

// A DAC colour, its three levels packed as red << 12 | green << 6 | blue.
using DacKey = uint32_t;

DacKey dacKey(const Rgb& colour) {
  return static_cast<DacKey>(nearestLevel(colour.red)) << 12 |
         static_cast<DacKey>(nearestLevel(colour.green)) << 6 | nearestLevel(colour.blue);
}

Rgb shown(DacKey key) {
  return {static_cast<float>(shownLevel(static_cast<uint8_t>(key >> 12 & 63))),
          static_cast<float>(shownLevel(static_cast<uint8_t>(key >> 6 & 63))),
          static_cast<float>(shownLevel(static_cast<uint8_t>(key & 63)))};
}

// The pixels that fall on one DAC colour: how many, and their mean colour.
struct Bin {
  double weight = 0;
  Rgb mean{0, 0, 0};
  DacKey key = 0;
};

struct Box {
  size_t first, last;  // bins [first, last)
  double spread[3];    // weighted sum of squared deviations per channel
  double total() const { return spread[0] + spread[1] + spread[2]; }
};

Box measure(const std::vector<Bin>& bins, size_t first, size_t last) {
  Box box{first, last, {0, 0, 0}};
  double weight = 0, sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
  for (size_t i = first; i < last; ++i) {
    weight += bins[i].weight;
    for (int axis = 0; axis < 3; ++axis) {
      double value = channel(bins[i].mean, axis);
      sum[axis] += bins[i].weight * value;
      squares[axis] += bins[i].weight * value * value;
    }
  }
  for (int axis = 0; axis < 3; ++axis)
    box.spread[axis] = kWeight[axis] * (squares[axis] - sum[axis] * sum[axis] / weight);
  return box;
}

Rgb weightedMean(const std::vector<Bin>& bins, size_t first, size_t last) {
  double weight = 0, sum[3] = {0, 0, 0};
  for (size_t i = first; i < last; ++i) {
    weight += bins[i].weight;
    for (int axis = 0; axis < 3; ++axis) sum[axis] += bins[i].weight * channel(bins[i].mean, axis);
  }
  return {static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
          static_cast<float>(sum[2] / weight)};
}

// Median cut: the box whose colours spread most is split across its widest
// channel where half its pixels lie on either side, until there are `count` boxes.
std::vector<Rgb> medianCut(std::vector<Bin>& bins, size_t count) {
  std::vector<Box> boxes{measure(bins, 0, bins.size())};
  while (boxes.size() < count) {
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      bool aSplits = a.last - a.first > 1, bSplits = b.last - b.first > 1;
      if (aSplits != bSplits) return bSplits;
      return a.total() < b.total();
    });
    if (widest->last - widest->first < 2) break;
    Box box = *widest;
    int axis = static_cast<int>(std::max_element(box.spread, box.spread + 3) - box.spread);
    std::sort(bins.begin() + static_cast<std::ptrdiff_t>(box.first),
              bins.begin() + static_cast<std::ptrdiff_t>(box.last),
              [axis](const Bin& a, const Bin& b) {
                // Never a tie: every standard library then sorts alike.
                float ca = channel(a.mean, axis), cb = channel(b.mean, axis);
                return ca != cb ? ca < cb : a.key < b.key;
              });
    double half = 0;
    for (size_t i = box.first; i < box.last; ++i) half += bins[i].weight;
    half /= 2;
    size_t cut = box.first + 1;
    for (double below = bins[box.first].weight; cut < box.last - 1 && below < half; ++cut)
      below += bins[cut].weight;
    *widest = measure(bins, box.first, cut);
    boxes.push_back(measure(bins, cut, box.last));
  }
  std::vector<Rgb> centres;
  for (const Box& box : boxes) centres.push_back(weightedMean(bins, box.first, box.last));
  return centres;
}

// The palette entry nearest to a colour (of two as near, the lower entry). The
// entries are searched outwards from the colour's green, the channel that
// weighs most, and the search stops where green alone is farther than the best.
class NearestColour {
 public:
  explicit NearestColour(const std::vector<Rgb>& palette) : palette_(palette) {
    order_.resize(palette.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
      return palette[a].green != palette[b].green ? palette[a].green < palette[b].green : a < b;
    });
    for (size_t i : order_) greens_.push_back(palette[i].green);
  }

  size_t operator()(const Rgb& colour) const {
    size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    auto consider = [&](size_t at) {
      size_t entry = order_[at];
      float d = distance(palette_[entry], colour);
      if (d < bestDistance || (d == bestDistance && entry < best)) bestDistance = d, best = entry;
    };
    auto tooFar = [&](size_t at) {
      float dg = greens_[at] - colour.green;
      return kWeight[1] * dg * dg > bestDistance;
    };
    const size_t start = static_cast<size_t>(
        std::lower_bound(greens_.begin(), greens_.end(), colour.green) - greens_.begin());
    for (size_t up = start, down = start; up < greens_.size() || down > 0;) {
      if (up < greens_.size()) {
        if (tooFar(up))
          up = greens_.size();
        else
          consider(up++);
      }
      if (down > 0) {
        if (tooFar(down - 1))
          down = 0;
        else
          consider(--down);
      }
    }
    return best;
  }

 private:
  const std::vector<Rgb>& palette_;
  std::vector<size_t> order_;
  std::vector<float> greens_;
};

// Each centre moves to the mean of the pixels nearest to it and then to the
// nearest DAC colour, so that the pixels are assigned to what the DAC shows.
std::vector<DacKey> refine(const std::vector<Bin>& bins, std::vector<Rgb> centres) {
  std::vector<Rgb> onDac(centres.size());
  for (int round = 0;; ++round) {
    for (size_t i = 0; i < centres.size(); ++i) onDac[i] = shown(dacKey(centres[i]));
    if (round == kRefinements) break;
    std::vector<Bin> sums(centres.size());
    const NearestColour nearest(onDac);
    for (const Bin& bin : bins) {
      Bin& sum = sums[nearest(bin.mean)];
      sum.weight += bin.weight;
      sum.mean.red += static_cast<float>(bin.weight) * bin.mean.red;
      sum.mean.green += static_cast<float>(bin.weight) * bin.mean.green;
      sum.mean.blue += static_cast<float>(bin.weight) * bin.mean.blue;
    }
    for (size_t i = 0; i < centres.size(); ++i) {
      if (sums[i].weight == 0) continue;
      float w = static_cast<float>(sums[i].weight);
      centres[i] = {sums[i].mean.red / w, sums[i].mean.green / w, sums[i].mean.blue / w};
    }
  }
  std::vector<DacKey> keys;
  for (const Rgb& centre : onDac) keys.push_back(dacKey(centre));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

float luminance(const Rgb& colour) {
  return 0.299f * colour.red + 0.587f * colour.green + 0.114f * colour.blue;
}

Rgb clamped(Rgb colour) {
  auto clamp = [](float v) { return std::clamp(v, 0.0f, 255.0f); };
  return {clamp(colour.red), clamp(colour.green), clamp(colour.blue)};
}

// How much of each pixel's error is shared out: kBusy / (kBusy + d), d the largest
// difference from a neighbour (of 8), as a weighted mean of the channels.
std::vector<float> errorShares(const std::vector<Rgb>& pixels, int width, int height) {
  constexpr float kWeights = kWeight[0] + kWeight[1] + kWeight[2];
  std::vector<float> shares(pixels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at =
          static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      float most = 0;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
          most = std::max(
              most,
              distance(pixels[at], pixels[static_cast<size_t>(ny) * static_cast<size_t>(width) +
                                          static_cast<size_t>(nx)]));
      shares[at] = kBusy / (kBusy + std::sqrt(most / kWeights));
    }
  return shares;
}

}  // namespace

uint8_t nearestLevel(float value) {
  value = std::clamp(value, 0.0f, 255.0f);
  int guess = static_cast<int>(std::lround(value * 63.0f / 255.0f));
  int best = std::max(guess - 1, 0);  // of two as near, the lower
  for (int level = best + 1; level <= std::min(guess + 1, 63); ++level) {
    if (std::fabs(shownLevel(static_cast<uint8_t>(level)) - value) <
        std::fabs(shownLevel(static_cast<uint8_t>(best)) - value))
      best = level;
  }
  return static_cast<uint8_t>(best);
}

IndexedPicture quantise(const std::vector<Rgb>& pixels, int width, int height, Dither dither,
                        bool wraps) {
  // The pixels gathered on the DAC colours nearest to them.
  std::unordered_map<DacKey, Bin> gathered;
  for (const Rgb& pixel : pixels) {
    Bin& bin = gathered[dacKey(pixel)];
    bin.weight += 1;
    bin.mean.red += pixel.red;
    bin.mean.green += pixel.green;
    bin.mean.blue += pixel.blue;
  }
  std::vector<DacKey> keys;
  for (const auto& entry : gathered) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());  // the same palette from the same picture, always
  std::vector<Bin> bins;
  for (DacKey key : keys) {
    Bin bin = gathered[key];
    bin.key = key;
    float w = static_cast<float>(bin.weight);
    bin.mean = {bin.mean.red / w, bin.mean.green / w, bin.mean.blue / w};
    bins.push_back(bin);
  }
  // Few enough DAC colours: those are the palette. Otherwise median cut, refined.
  if (keys.size() > 256) keys = refine(bins, medianCut(bins, 256));

  std::vector<Rgb> palette;
  for (DacKey key : keys) palette.push_back(shown(key));
  std::vector<size_t> order(palette.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    float la = luminance(palette[a]), lb = luminance(palette[b]);
    return la != lb ? la < lb : keys[a] < keys[b];
  });
  std::vector<Rgb> sorted;
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.coloursUsed = static_cast<int>(order.size());
  for (size_t entry = 0; entry < order.size(); ++entry) {
    DacKey key = keys[order[entry]];
    picture.levels[entry * 3] = static_cast<uint8_t>(key >> 12 & 63);
    picture.levels[entry * 3 + 1] = static_cast<uint8_t>(key >> 6 & 63);
    picture.levels[entry * 3 + 2] = static_cast<uint8_t>(key & 63);
    sorted.push_back(palette[order[entry]]);
  }

  picture.pixels.resize(pixels.size());
  if (pixels.empty()) return picture;
  const NearestColour nearest(sorted);
  if (dither == Dither::none) {
    for (size_t i = 0; i < pixels.size(); ++i)
      picture.pixels[i] = static_cast<uint8_t>(nearest(pixels[i]));
    return picture;
  }
  // Floyd-Steinberg, in alternate directions row by row; the error is measured
  // against the colour the DAC shows.
  const std::vector<float> carriedShare = errorShares(pixels, width, height);
  std::vector<Rgb> here(static_cast<size_t>(width), Rgb{0, 0, 0}), below = here;
  auto spread = [&](std::vector<Rgb>& row, int x, const Rgb& error, float share) {
    if (x < 0 || x >= width) {
      if (!wraps) return;
      x = (x + width) % width;
    }
    Rgb& at = row[static_cast<size_t>(x)];
    at.red += error.red * share;
    at.green += error.green * share;
    at.blue += error.blue * share;
  };
  for (int y = 0; y < height; ++y) {
    bool rightward = y % 2 == 0;
    int step = rightward ? 1 : -1;
    for (int i = 0; i < width; ++i) {
      int x = rightward ? i : width - 1 - i;
      size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const Rgb& carried = here[static_cast<size_t>(x)];
      auto taken = [](float error) { return std::clamp(error, -kMostCarried, kMostCarried); };
      Rgb wanted =
          clamped({pixels[at].red + taken(carried.red), pixels[at].green + taken(carried.green),
                   pixels[at].blue + taken(carried.blue)});
      size_t entry = nearest(wanted);
      picture.pixels[at] = static_cast<uint8_t>(entry);
      const float share = carriedShare[at];
      Rgb error{(wanted.red - sorted[entry].red) * share,
                (wanted.green - sorted[entry].green) * share,
                (wanted.blue - sorted[entry].blue) * share};
      spread(here, x + step, error, 7.0f / 16);
      spread(below, x - step, error, 3.0f / 16);
      spread(below, x, error, 5.0f / 16);
      spread(below, x + step, error, 1.0f / 16);
    }
    here.swap(below);
    std::fill(below.begin(), below.end(), Rgb{0, 0, 0});
  }
  return picture;
}

}  // namespace convert
