#include "tools/record/frame_names.h"

#include <limits>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"

namespace record {

namespace {

constexpr const char* kFolderLead = "frame-";
constexpr size_t kMostDigits = 10;  // of a 32-bit frame number

size_t digitsOf(uint32_t number) {
  size_t digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

// A name ending in '/', or in "." or "..", is a folder.
bool namesAFolder(const std::string& out) {
  const std::string leaf = tool::leafOf(out);
  return leaf.empty() || leaf == "." || leaf == "..";
}

}  // namespace

bool FrameNames::read(const std::string& out, uint32_t widestFrame, std::string& problem) {
  width_ = digitsOf(widestFrame);
  // Standard output: the one picture, under the name the output files know it by.
  if (tool::isStandardOutput(out)) {
    spelt_ = out;
    lead_ = tail_ = "";
    standardOutput_ = true;
    return true;
  }
  if (namesAFolder(out)) {
    folder_ = out;
    spelt_ = out.back() == '/' ? out : out + "/";
    lead_ = kFolderLead;
    tail_ = ".png";
    return true;
  }
  folder_ = tool::folderOf(out);
  const std::string leaf = tool::leafOf(out);
  spelt_ = out.substr(0, out.size() - leaf.size());
  // A pattern: the leaf holds a conversion of printf's, %d or %0Nd (N digits at
  // least), and %% for each '%'.
  std::string text[2];  // before the number and after it
  int conversions = 0;
  bool valid = true;
  for (size_t i = 0; i < leaf.size(); ++i) {
    std::string& literal = text[conversions > 0];
    if (leaf[i] != '%') {
      literal += leaf[i];
      continue;
    }
    if (leaf.compare(i, 2, "%%") == 0) {
      literal += '%';
      ++i;
      continue;
    }
    const size_t end = leaf.find_first_not_of("0123456789", i + 1);
    if (end == std::string::npos || leaf[end] != 'd') {
      literal += '%';
      valid = false;  // a '%' of its own: wrong in a pattern, fine in a prefix
      continue;
    }
    const std::string width = leaf.substr(i + 1, end - i - 1);
    const bool padded = width.size() >= 2 && width.size() <= 3 && width[0] == '0';
    width_ = padded ? std::stoul(width) : 1;
    if ((!width.empty() && !padded) || width_ < 1 || width_ > kMostDigits) valid = false;
    ++conversions;
    i = end;
  }
  if (conversions == 0) {
    // No pattern: PREFIX-N.png, every '%' as it is.
    lead_ = leaf + "-";
    tail_ = ".png";
    return true;
  }
  if (conversions > 1 || !valid) {
    problem = "not a pattern of one %d or %0Nd (N from 1 to 10, %% for a %) for --out: " +
              tool::shownName(out);
    return false;
  }
  lead_ = text[0];
  tail_ = text[1];
  return true;
}

std::string FrameNames::leaf(uint32_t frame) const {
  std::string number = std::to_string(frame);
  if (number.size() < width_) number.insert(0, width_ - number.size(), '0');
  return lead_ + number + tail_;
}

std::string FrameNames::path(uint32_t frame) const {
  return standardOutput_ ? spelt_ : spelt_ + leaf(frame);
}

std::optional<uint32_t> FrameNames::frameOf(const std::string& name) const {
  if (standardOutput_) return std::nullopt;
  if (name.size() <= lead_.size() + tail_.size() || name.compare(0, lead_.size(), lead_) != 0 ||
      name.compare(name.size() - tail_.size(), tail_.size(), tail_) != 0)
    return std::nullopt;
  const std::string digits = name.substr(lead_.size(), name.size() - lead_.size() - tail_.size());
  if (digits.size() > kMostDigits) return std::nullopt;
  uint64_t frame = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    frame = frame * 10 + static_cast<uint64_t>(c - '0');
  }
  if (frame > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // Only the name the frame is written under: "p-07.png" is not frame 7's at width 3.
  if (leaf(static_cast<uint32_t>(frame)) != name) return std::nullopt;
  return static_cast<uint32_t>(frame);
}

}  // namespace record
