#include "tools/record/progress_bar.h"

#include <cstdio>
#include <string>

#include "tools/common/tool_process.h"

namespace record {

namespace {
// Exports shorter than this finish too soon to need a progress bar.
constexpr uint64_t kProgressFrom = 50;
}  // namespace

ProgressBar::ProgressBar(uint64_t total, bool shown)
    : total_(total), shown_(shown && total >= kProgressFrom) {}

void ProgressBar::advance() {
  if (!shown_) return;
  ++done_;
  int filled = static_cast<int>(done_ * kWidth / total_);
  int percent = static_cast<int>(done_ * 100 / total_);
  if (percent == percent_ && filled == filled_) return;
  percent_ = percent;
  filled_ = filled;
  std::fprintf(stderr, "\r%s: [%s%s] %3d%% %llu/%llu frames", tool::name(),
               std::string(static_cast<size_t>(filled), '#').c_str(),
               std::string(static_cast<size_t>(kWidth - filled), '-').c_str(), percent,
               static_cast<unsigned long long>(done_), static_cast<unsigned long long>(total_));
  if (done_ == total_) end();
}

void ProgressBar::end() {
  if (!shown_ || ended_ || percent_ < 0) return;
  std::fputc('\n', stderr);
  ended_ = true;
}

}  // namespace record
