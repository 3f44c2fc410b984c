#include "tools/record/record_targets.h"

#include <dirent.h>

#include <limits>
#include <utility>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"

std::string framePngPath(const std::string& prefix, uint32_t frame) {
  return prefix + "-" + std::to_string(frame) + ".png";
}

std::optional<uint32_t> frameOfPngName(const std::string& name, const std::string& prefix) {
  const std::string start = output::leafOf(prefix) + "-", end = ".png";
  if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
      name.compare(name.size() - end.size(), end.size(), end) != 0)
    return std::nullopt;
  const std::string digits = name.substr(start.size(), name.size() - start.size() - end.size());
  // Written as std::to_string writes a frame number: no sign, no leading zero.
  if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  uint64_t frame = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    frame = frame * 10 + static_cast<uint64_t>(c - '0');
  }
  if (frame > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(frame);
}

namespace {

bool wanted(const RecordOptions& o, uint32_t frame) {
  return o.frames.count(frame) != 0 || o.inRange(frame);
}

// Every wanted frame's PNG name that something already takes, each checked;
// the lowest frame's refusal is the one told.
bool checkFrameNames(const RecordOptions& o, std::string& error) {
  DIR* folder = ::opendir(output::folderOf(o.prefix).c_str());
  if (folder == nullptr) {
    // A folder that may be written but not read: each name looked at in turn.
    for (uint32_t frame : o.frames)
      if (!output::checkTarget(framePngPath(o.prefix, frame), o.force, error)) return false;
    for (uint64_t frame = o.from; o.ranged && frame <= o.to; frame += o.step)
      if (!output::checkTarget(framePngPath(o.prefix, static_cast<uint32_t>(frame)), o.force,
                               error))
        return false;
    return true;
  }
  std::optional<uint32_t> refused;
  std::string refusal;
  while (const dirent* entry = ::readdir(folder)) {
    const std::optional<uint32_t> frame = frameOfPngName(entry->d_name, o.prefix);
    if (!frame || !wanted(o, *frame) || (refused && *refused < *frame)) continue;
    std::string why;
    if (!output::checkTarget(framePngPath(o.prefix, *frame), o.force, why)) {
      refused = frame;
      refusal = why;
    }
  }
  ::closedir(folder);
  if (refused) error = refusal;
  return !refused;
}

uint32_t firstWanted(const RecordOptions& o) {
  if (o.frames.empty()) return o.from;
  return o.ranged && o.from < *o.frames.begin() ? o.from : *o.frames.begin();
}

}  // namespace

bool outputsShareAName(const RecordOptions& o, std::string& problem) {
  if (!o.gifPath.empty() && !o.videoPath.empty() && output::sameEntry(o.gifPath, o.videoPath)) {
    problem = "--gif and --video are one file: " + tool::shownName(o.gifPath);
    return true;
  }
  for (const auto& [option, path] : {std::pair{"--gif ", &o.gifPath}, {"--video ", &o.videoPath}}) {
    if (path->empty() || o.prefix.empty()) continue;
    const std::optional<uint32_t> frame = frameOfPngName(output::leafOf(*path), o.prefix);
    if (!frame || !wanted(o, *frame) ||
        !output::sameFolder(output::folderOf(*path), output::folderOf(o.prefix)))
      continue;
    problem = option + tool::shownName(*path) + " is also the picture of frame " +
              std::to_string(*frame) + " (--out " + tool::shownName(o.prefix) + ")";
    return true;
  }
  return false;
}

bool checkRecordTargets(const RecordOptions& o, std::string& error) {
  if (!o.prefix.empty() && (!output::checkFolder(framePngPath(o.prefix, firstWanted(o)), error) ||
                            !checkFrameNames(o, error)))
    return false;
  for (const std::string* path : {&o.gifPath, &o.videoPath})
    if (!path->empty() &&
        (!output::checkTarget(*path, o.force, error) || !output::checkFolder(*path, error)))
      return false;
  return true;
}
