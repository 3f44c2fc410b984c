// The export's progress as a bar on standard error, redrawn when it grows, for a
// terminal only and for exports long enough to need one: how far it is, how many
// frames a second it makes, and the time left (ffmpeg and pv show the same).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace record {

class ProgressBar {
 public:
  ProgressBar(uint64_t total, bool shown);
  void advance();
  // Leaves the bar's line, finished or not.
  void end();

  // The bar's line for `done` of `total` frames after `seconds`: "[####----]  42%
  // 147/350 frames, 612 frames/s, 0:03 left", or "..., done in 0:01" at the end;
  // without the speed and the time for the first fifth of a second.
  static std::string line(uint64_t done, uint64_t total, double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kWidth = 30;
  uint64_t total_, done_ = 0;
  bool shown_, ended_ = false;
  int percent_ = -1, filled_ = -1;
  Clock::time_point start_, drawn_;
};

}  // namespace record
