/*
 * Turns the value of --out into the names of numbered frames, and such names back into numbers.
 * read splits the value into spelt_ (the folder part as typed), lead_ and tail_ around the number,
 * and width_, its least count of digits; leaf, path and frameOf work from these, so read must have
 * succeeded first. read sets only the fields its case needs and counts on the others still having
 * their initial values. Standard output and a single .png name carry no added number, and each has
 * its own field to say so.
 */
#include "tools/record/frame_names.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"

using tool::shownName;

namespace record {

namespace {

constexpr const char* kFolderLead = "frame-";
// The largest, 4294967295, has ten digits. The bound also keeps frameOf's 64-bit sum from
// overflowing.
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

bool endsInPng(const std::string& name) {
  // At least one character must stand before the ending, so ".png" alone does not count and its
  // prefix is never cut to nothing.
  if (name.size() < 5) return false;
  std::string ending = name.substr(name.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".png";
}

// One printf conversion, from the '%' at `at`: "%%", or the frame's number as
// printf writes it (%d, %i, %u; the 0 flag, a width, a length modifier), or why
// it is neither.
struct Conversion {
  bool literal = false;  // %%
  size_t width = 0;      // digits at least, 0 for none
  size_t end = 0;        // just after it
  std::string problem;
};

// For "%04d" the flag loop takes the 0, the width is "4", and the result has width 4 and end just
// after the d. When a problem is set, the other fields are not meant to be used.
Conversion readConversion(const std::string& name, size_t at) {
  Conversion c;
  size_t i = at + 1;
  if (i < name.size() && name[i] == '%') {
    c.literal = true;
    c.end = i + 1;
    return c;
  }
  bool zero = false;
  std::string flags;
  // A leading 0 is taken here, so it never becomes part of the width. The other flags are gathered
  // only to be named in the message.
  while (i < name.size() && std::strchr("-+ #0", name[i]) != nullptr) {
    zero = zero || name[i] == '0';
    if (name[i] != '0') flags += name[i];
    ++i;
  }
  const size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  const std::string width = name.substr(digits, i - digits);
  // Noted before the loops below skip these characters, which they do so that the message can
  // quote the whole conversion.
  const bool star = i < name.size() && name[i] == '*';
  const bool precision = i < name.size() && name[i] == '.';
  while (i < name.size() && std::strchr(".*0123456789", name[i]) != nullptr) ++i;
  while (i < name.size() && std::strchr("hljzt", name[i]) != nullptr) ++i;
  const std::string spelt = name.substr(at, i + 1 - at);
  if (i >= name.size()) {
    c.problem = "a % at the end";
    return c;
  }
  const char conversion = name[i];
  c.end = i + 1;
  // The first problem found is the one told. A width of three digits or more is refused before
  // std::stoul sees it, as a very long one would make it throw. "%5d" is refused because printf
  // would pad with spaces, while "%1d" pads nothing and leaves the width at 0, like "%d".
  if (star || precision)
    c.problem =
        shownName(spelt) + (star ? " takes its width from printf's arguments"
                                 : " has a precision, which a frame's number does not take");
  else if (std::strchr("diu", conversion) == nullptr)
    c.problem = shownName(spelt) + " is not a frame's number in decimal";
  else if (!flags.empty())
    c.problem = shownName(spelt) + " has the flag " + shownName(flags.substr(0, 1)) +
                ", which a frame's number does not take";
  else if (width.size() > 2 || (!width.empty() && std::stoul(width) > kMostDigits))
    c.problem = shownName(spelt) + " pads to more than 10 digits";
  else if (!width.empty() && std::stoul(width) > 1 && !zero)
    c.problem = shownName(spelt) + " pads with spaces (%0" + width + "d pads with zeros)";
  else if (!width.empty() && std::stoul(width) > 1)
    c.width = std::stoul(width);
  return c;
}

}  // namespace

bool FrameNames::read(const std::string& out, uint32_t widestFrame,
                      std::optional<uint32_t> onlyFrame, std::string& problem) {
  // The default for names without a pattern: if the widest frame is 120, frame 7 is written as
  // 007. A conversion in the name overrides it below.
  width_ = digitsOf(widestFrame);
  // Standard output: the one picture, under the name the output files know it by.
  if (tool::isStandardOutput(out)) {
    spelt_ = out;
    lead_ = tail_ = "";
    standardOutput_ = true;
    return true;
  }
  if (namesAFolder(out)) {
    // "shots/" with a widest frame of 120 gives shots/frame-007.png for frame 7; ".." first gets
    // the slash it lacks.
    folder_ = out;
    spelt_ = out.back() == '/' ? out : out + "/";
    lead_ = kFolderLead;
    tail_ = ".png";
    return true;
  }
  folder_ = tool::folderOf(out);
  // Only the last part of the path is searched for a pattern; a % in a folder's name stays as
  // typed.
  std::string leaf = tool::leafOf(out);
  spelt_ = out.substr(0, out.size() - leaf.size());
  std::string text[2];  // before the number and after it
  int conversions = 0;
  for (size_t i = 0; i < leaf.size(); ++i) {
    std::string& literal = text[conversions > 0];
    if (leaf[i] != '%') {
      literal += leaf[i];
      continue;
    }
    Conversion conversion = readConversion(leaf, i);
    if (!conversion.problem.empty()) {
      problem = "not a name for --out: " + tool::shownName(out) + ": " + conversion.problem +
                "; a pattern holds one %d (or %i, %u), zero-padded as %04d (up to 10 "
                "digits), and %% for each %";
      return false;
    }
    if (conversion.literal) {
      literal += '%';
    } else if (++conversions > 1) {
      problem = "not a name for --out: " + tool::shownName(out) +
                ": more than one number; a pattern holds one %d (or %i, %u), zero-padded as "
                "%04d (up to 10 digits), and %% for each %";
      return false;
    } else if (conversion.width > 0) {
      width_ = conversion.width;
    } else {
      // A plain %d takes no padding, whatever the widest frame: "shot%d.png" gives shot7.png.
      width_ = 1;
    }
    // One short of the end, because the loop's own ++i takes the last step.
    i = conversion.end - 1;
  }
  if (conversions == 0) {
    // No pattern: PREFIX-N.png, a name ending in .png taken as its prefix; one
    // frame alone takes that very name, as ImageMagick writes one frame.
    const std::string prefix = text[0];
    if (endsInPng(prefix) && onlyFrame) {
      lead_ = prefix;
      tail_ = "";
      // The number is not in the name, so it is kept here for frameOf to return.
      single_ = onlyFrame;
      return true;
    }
    // With a widest frame of 120, "run" and "run.png" both give run-007.png for frame 7.
    lead_ = (endsInPng(prefix) ? prefix.substr(0, prefix.size() - 4) : prefix) + "-";
    tail_ = ".png";
    return true;
  }
  // A pattern is taken whole and gets no ending added: "shot%03d" gives shot007.
  lead_ = text[0];
  tail_ = text[1];
  return true;
}

std::string FrameNames::leaf(uint32_t frame) const {
  if (single_) return lead_;  // NAME.png for the one frame
  std::string number = std::to_string(frame);
  // Padding only lengthens: at width 2, frame 120 stays "120".
  if (number.size() < width_) number.insert(0, width_ - number.size(), '0');
  return lead_ + number + tail_;
}

std::string FrameNames::path(uint32_t frame) const {
  return standardOutput_ ? spelt_ : spelt_ + leaf(frame);
}

std::optional<uint32_t> FrameNames::frameOf(const std::string& name) const {
  if (standardOutput_) return std::nullopt;
  if (single_) return name == lead_ ? single_ : std::nullopt;
  // The length test demands at least one character between lead_ and tail_. It also stops the two
  // from matching the same characters and the subtraction below from wrapping round.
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
  // Ten digits can exceed 32 bits: without this test 4294967296 would be cut to 0 by the cast.
  if (frame > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // Only the name the frame is written under: "p-07.png" is not frame 7's at width 3.
  if (leaf(static_cast<uint32_t>(frame)) != name) return std::nullopt;
  return static_cast<uint32_t>(frame);
}

}  // namespace record
