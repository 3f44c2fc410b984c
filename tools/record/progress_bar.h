// The export's progress as a bar on standard error, redrawn when it grows, for a
// terminal only and for exports long enough to need one.
#pragma once

#include <cstdint>

namespace record {

class ProgressBar {
 public:
  ProgressBar(uint64_t total, bool shown);
  void advance();
  // Leaves the bar's line, finished or not.
  void end();

 private:
  static constexpr int kWidth = 30;
  uint64_t total_, done_ = 0;
  bool shown_, ended_ = false;
  int percent_ = -1, filled_ = -1;
};

}  // namespace record
