#include "tools/record/record_targets.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"

namespace record {

namespace {

// Frames whose names are looked at one by one in a folder that cannot be read:
// about 0.15 s of the file system's time.
constexpr uint64_t kNamesOneByOne = 100'000;

bool wanted(const RecordOptions& o, uint32_t frame) {
  return o.frames.count(frame) != 0 || o.inRange(frame);
}

// Every wanted frame's PNG name that something already takes, each checked;
// the lowest frame's refusal is the one told.
bool checkFrameNames(const RecordOptions& o, std::string& error) {
  if (o.pngNames.standardOutput()) return tool::checkTarget("-", o.force, error);
  // The longest name, the highest frame's, within the file system's bounds.
  uint32_t highest = o.frames.empty() ? 0 : *o.frames.rbegin();
  if (o.ranged) highest = std::max(highest, o.from + (o.to - o.from) / o.step * o.step);
  if (!tool::checkTarget(o.pngNames.path(highest), o.force, error)) return false;
  DIR* folder = ::opendir(o.pngNames.folder().c_str());
  if (folder == nullptr) {
    // A folder that may be written but not read: each name looked at in turn,
    // for as many frames as that takes a moment.
    const uint64_t names = o.frames.size() + (o.ranged ? o.framesExported() : 0);
    if (names > kNamesOneByOne) {
      error = "cannot look through " + tool::shownName(o.pngNames.folder()) + " for the names of " +
              std::to_string(names) + " frames: " + std::strerror(errno) +
              " (one by one, at most " + std::to_string(kNamesOneByOne) +
              " are looked at); make it readable, or write the frames elsewhere";
      return false;
    }
    for (uint32_t frame : o.frames)
      if (!tool::checkTarget(o.pngNames.path(frame), o.force, error)) return false;
    for (uint64_t frame = o.from; o.ranged && frame <= o.to; frame += o.step)
      if (!tool::checkTarget(o.pngNames.path(static_cast<uint32_t>(frame)), o.force, error))
        return false;
    return true;
  }
  std::optional<uint32_t> refused;
  std::string refusal;
  while (const dirent* entry = ::readdir(folder)) {
    const std::optional<uint32_t> frame = o.pngNames.frameOf(entry->d_name);
    if (!frame || !wanted(o, *frame) || (refused && *refused < *frame)) continue;
    std::string why;
    if (!tool::checkTarget(o.pngNames.path(*frame), o.force, why)) {
      refused = frame;
      refusal = why;
    }
  }
  ::closedir(folder);
  if (refused) error = refusal;
  return !refused;
}

// The lowest frame wanted, whose path stands for the folder of them all: with frames 5 and 9 and a
// range from 3 it is 3.
uint32_t firstWanted(const RecordOptions& o) {
  if (o.frames.empty()) return o.from;
  return o.ranged && o.from < *o.frames.begin() ? o.from : *o.frames.begin();
}

}  // namespace

bool outputsShareAName(const RecordOptions& o, std::string& problem) {
  if ((o.out == "-") + (o.gifPath == "-") + (o.videoPath == "-") > 1) {
    problem = "two outputs cannot both be - (standard output)";
    return true;
  }
  if (!o.gifPath.empty() && !o.videoPath.empty() && tool::sameEntry(o.gifPath, o.videoPath)) {
    problem = "--gif and --video are one file: " + tool::shownName(o.gifPath);
    return true;
  }
  for (const auto& [option, path] : {std::pair{"--gif ", &o.gifPath}, {"--video ", &o.videoPath}}) {
    if (path->empty() || o.out.empty()) continue;
    const std::optional<uint32_t> frame = o.pngNames.frameOf(tool::leafOf(*path));
    if (!frame || !wanted(o, *frame) ||
        !tool::sameFolder(tool::folderOf(*path), o.pngNames.folder()))
      continue;
    problem = option + tool::shownName(*path) + " is also the picture of frame " +
              std::to_string(*frame) + " (--out " + tool::shownName(o.out) + ")";
    return true;
  }
  return false;
}

bool checkRecordTargets(const RecordOptions& o, std::string& error) {
  if (!o.out.empty() &&
      (!tool::checkFolder(o.pngNames.path(firstWanted(o)), error) || !checkFrameNames(o, error)))
    return false;
  for (const std::string* path : {&o.gifPath, &o.videoPath})
    if (!path->empty() &&
        (!tool::checkTarget(*path, o.force, error) || !tool::checkFolder(*path, error)))
      return false;
  return true;
}

}  // namespace record
