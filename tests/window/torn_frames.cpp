#include "torn_frames.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "monitor_picture.h"
#include "zoom_session.h"

namespace {

constexpr int kWidth = monitor::kWidth, kHeight = monitor::kHeight;

// The fewest pixels of a captured row left unexplained by the frame being drawn
// up to some column and the frame before it from there.
uint16_t rowCost(const uint32_t* shot, const uint32_t* drawn, const uint32_t* before) {
  int cost = 0;
  for (int x = 0; x < kWidth; ++x) cost += shot[x] != before[x];
  int best = cost;
  for (int x = 0; x < kWidth; ++x) {
    cost += (shot[x] != drawn[x]) - (shot[x] != before[x]);
    best = std::min(best, cost);
  }
  return static_cast<uint16_t>(best);
}

// The rows' frames, each row's the same as the row above's or later: the least
// total cost by dynamic programming over the rows.
ShownFrames bestSequence(const std::vector<std::vector<uint16_t>>& costs, uint32_t firstFrame) {
  const size_t frames = costs.size();
  ShownFrames result;
  if (frames == 0) return result;
  std::vector<long> total(frames), next(frames);
  std::vector<std::vector<uint16_t>> from(kHeight, std::vector<uint16_t>(frames));
  for (size_t f = 0; f < frames; ++f) total[f] = costs[f][0];
  for (int y = 1; y < kHeight; ++y) {
    size_t bestAbove = 0;
    for (size_t f = 0; f < frames; ++f) {
      if (total[f] < total[bestAbove]) bestAbove = f;
      next[f] = total[bestAbove] + costs[f][y];
      from[y][f] = static_cast<uint16_t>(bestAbove);
    }
    total.swap(next);
  }
  size_t f = static_cast<size_t>(std::min_element(total.begin(), total.end()) - total.begin());
  result.wrongPixels = total[f];
  result.bottom = firstFrame + static_cast<uint32_t>(f);
  for (int y = kHeight - 1; y > 0; --y) f = from[y][f];
  result.top = firstFrame + static_cast<uint32_t>(f);
  return result;
}

}  // namespace

std::vector<ShownFrames> findShownFrames(const std::string& base,
                                         const std::vector<std::vector<uint32_t>>& captures,
                                         uint32_t lastFrame) {
  // costs[capture][frame - 1][row]: frame drawn over the one before it.
  std::vector<std::vector<std::vector<uint16_t>>> costs(captures.size());
  std::vector<uint32_t> before(kWidth * kHeight), drawn(kWidth * kHeight);
  bool haveBefore = false;
  ZoomSession session;
  session.standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  session.rangeFirst = 0;
  session.rangeLast = lastFrame;
  session.onFrame = [&](uint32_t) {
    monitor::composeGraphics(pc::graphicsPicture(), drawn.data());
    if (haveBefore) {
      for (size_t c = 0; c < captures.size(); ++c) {
        std::vector<uint16_t> rows(kHeight, kWidth);
        if (captures[c].size() == drawn.size())
          for (int y = 0; y < kHeight; ++y)
            rows[y] = rowCost(&captures[c][y * kWidth], &drawn[y * kWidth], &before[y * kWidth]);
        costs[c].push_back(std::move(rows));
      }
    }
    before.swap(drawn);
    haveBefore = true;
  };
  session.run({base});
  ::close(session.standardOutput);
  std::vector<ShownFrames> shown;
  for (const auto& capture : costs) shown.push_back(bestSequence(capture, 1));
  return shown;
}
