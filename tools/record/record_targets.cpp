#include "tools/record/record_targets.h"

#include <dirent.h>

#include <utility>

#include "tools/common/output_file.h"
#include "tools/common/shown_name.h"
#include "tools/common/target_names.h"

namespace record {

namespace {

bool wanted(const RecordOptions& o, uint32_t frame) {
  return o.frames.count(frame) != 0 || o.inRange(frame);
}

// Every wanted frame's PNG name that something already takes, each checked;
// the lowest frame's refusal is the one told.
bool checkFrameNames(const RecordOptions& o, std::string& error) {
  if (o.pngNames.standardOutput()) return tool::checkTarget("-", o.force, error);
  DIR* folder = ::opendir(o.pngNames.folder().c_str());
  if (folder == nullptr) {
    // A folder that may be written but not read: each name looked at in turn.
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
