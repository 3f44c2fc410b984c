#include "tests/window/torn_frames.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "frontend/monitor_picture.h"
#include "tests/frontend/monitor_reference.h"
#include "tools/record/zoom_session.h"

namespace {

constexpr int kWidth = frontend::kWidth, kHeight = frontend::kHeight;
// The last byte of a row of display memory: two pixels wide on the monitor.
constexpr int kLastColumn = kWidth - 2;
// The zoom's rows of display memory on show.
constexpr int kMemoryRows = 100;

// How a captured row fares against the frame being drawn and the frame before
// it. Each pixel may be either: the copy and the drawing each run along the row at
// their own pace, one overtaking the other. The row's last byte is drawn twice in
// a frame, by the last sample of a render row and by the first sample of the next
// one, so a drawing held up between the two leaves a value there that neither
// frame keeps.
struct RowFit {
  uint16_t wrongPixels = 0;  // in neither frame, left of the last byte
  bool lastByteBetween = false;
  long cost() const { return long(wrongPixels) * 2 + lastByteBetween; }
};

RowFit fitRow(const uint32_t* shot, const uint32_t* drawn, const uint32_t* before) {
  RowFit fit;
  for (int x = 0; x < kWidth; ++x) {
    bool wrong = shot[x] != drawn[x] && shot[x] != before[x];
    if (x < kLastColumn)
      fit.wrongPixels += wrong;
    else
      fit.lastByteBetween = fit.lastByteBetween || wrong;
  }
  return fit;
}

// The rows' frames, each row's the same as the row above's or later: the least
// total cost by dynamic programming over the rows.
ShownFrames bestSequence(const std::vector<std::vector<RowFit>>& fits, uint32_t firstFrame) {
  const size_t frames = fits.size();
  ShownFrames result;
  if (frames == 0) return result;
  std::vector<long> total(frames), next(frames);
  std::vector<std::vector<uint16_t>> from(kHeight, std::vector<uint16_t>(frames));
  for (size_t f = 0; f < frames; ++f) total[f] = fits[f][0].cost();
  for (int y = 1; y < kHeight; ++y) {
    size_t bestAbove = 0;
    for (size_t f = 0; f < frames; ++f) {
      if (total[f] < total[bestAbove]) bestAbove = f;
      next[f] = total[bestAbove] + fits[f][y].cost();
      from[y][f] = static_cast<uint16_t>(bestAbove);
    }
    total.swap(next);
  }
  size_t f = static_cast<size_t>(std::min_element(total.begin(), total.end()) - total.begin());
  result.bottom = firstFrame + static_cast<uint32_t>(f);
  result.wrongPixels = 0;
  std::set<int> between;
  for (int y = kHeight - 1; y >= 0; --y) {
    result.wrongPixels += fits[f][y].wrongPixels;
    if (fits[f][y].lastByteBetween) between.insert(y * kMemoryRows / kHeight);
    result.top = firstFrame + static_cast<uint32_t>(f);
    if (y > 0) f = from[y][f];
  }
  result.rowsMidDraw = static_cast<int>(between.size());
  return result;
}

}  // namespace

std::vector<ShownFrames> findShownFrames(const std::string& base,
                                         const std::vector<std::vector<uint32_t>>& captures,
                                         uint32_t lastFrame) {
  // fits[capture][frame - 1][row]: that frame drawn over the one before it.
  std::vector<std::vector<std::vector<RowFit>>> fits(captures.size());
  std::vector<uint32_t> before(kWidth * kHeight), drawn(kWidth * kHeight);
  bool haveBefore = false;
  record::ZoomSession session;
  session.standardOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  session.rangeFirst = 0;
  session.rangeLast = lastFrame;
  session.onFrame = [&](uint32_t) {
    drawn = test::monitorPicture(pc::graphicsPicture());
    if (haveBefore) {
      for (size_t c = 0; c < captures.size(); ++c) {
        std::vector<RowFit> rows(kHeight, RowFit{kWidth, true});
        if (captures[c].size() == drawn.size())
          for (int y = 0; y < kHeight; ++y)
            rows[y] = fitRow(&captures[c][y * kWidth], &drawn[y * kWidth], &before[y * kWidth]);
        fits[c].push_back(std::move(rows));
      }
    }
    before.swap(drawn);
    haveBefore = true;
  };
  session.run({base});
  ::close(session.standardOutput);
  std::vector<ShownFrames> shown;
  for (const auto& capture : fits) shown.push_back(bestSequence(capture, 1));
  return shown;
}
