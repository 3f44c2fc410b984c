/*
 * Draws an export's progress on one terminal line. advance counts a frame and redraws when the bar
 * or the percentage moved, a quarter of a second passed or the last frame came; line makes the
 * text from its arguments alone, and end closes the line once.
 */
#include "tools/record/progress_bar.h"

#include <cstdio>
#include <string>

#include "tools/common/tool_process.h"

namespace record {

namespace {
// Exports shorter than this finish too soon to need a progress bar.
constexpr uint64_t kProgressFrom = 50;
// The speed and the time left are redrawn this often at least.
constexpr auto kRedraw = std::chrono::milliseconds(250);
constexpr double kFirstSpeed = 0.2;

// "0:03", "12:41", "1:02:03".
std::string clock(double seconds) {
  // Rounded to the nearest second: 3.6 shows as 0:04.
  const auto whole = static_cast<unsigned long long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                  whole % 60);
  else
    std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
  return text;
}
}  // namespace

ProgressBar::ProgressBar(uint64_t total, bool shown)
    : total_(total), shown_(shown && total >= kProgressFrom), start_(Clock::now()) {}

std::string ProgressBar::line(uint64_t done, uint64_t total, double seconds) {
  // Division rounds down, so the bar fills up only at the end: 147 of 350 gives 12 of 30 places
  // and 42%. `total` must not be 0, nor `done` exceed it.
  const int filled = static_cast<int>(done * kWidth / total);
  char text[160];
  std::snprintf(text, sizeof text, "[%s%s] %3d%% %llu/%llu frames",
                std::string(static_cast<size_t>(filled), '#').c_str(),
                std::string(static_cast<size_t>(kWidth - filled), '-').c_str(),
                static_cast<int>(done * 100 / total), static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total));
  std::string shown = text;
  if (seconds < kFirstSpeed || done == 0) return shown;
  const double speed = static_cast<double>(done) / seconds;
  std::snprintf(text, sizeof text, ", %.0f frames/s, ", speed);
  shown += text;
  if (done >= total) return shown + "done in " + clock(seconds);
  return shown + clock(static_cast<double>(total - done) / speed) + " left";
}

void ProgressBar::advance() {
  if (!shown_) return;
  ++done_;
  const int filled = static_cast<int>(done_ * kWidth / total_);
  const int percent = static_cast<int>(done_ * 100 / total_);
  const Clock::time_point now = Clock::now();
  // percent_ starts at -1, so the first frame is drawn whatever the time.
  if (percent == percent_ && filled == filled_ && now - drawn_ < kRedraw && done_ != total_) return;
  percent_ = percent;
  filled_ = filled;
  drawn_ = now;
  // Back to the line's start, and whatever a longer line left there erased.
  std::fprintf(stderr, "\r%s: %s\033[K", tool::name(),
               line(done_, total_, std::chrono::duration<double>(now - start_).count()).c_str());
  if (done_ == total_) end();
}

void ProgressBar::end() {
  // A negative percent_ means that no bar was drawn, so there is no line to leave; ended_ keeps a
  // second call from adding another newline.
  if (!shown_ || ended_ || percent_ < 0) return;
  std::fputc('\n', stderr);
  ended_ = true;
}

}  // namespace record
