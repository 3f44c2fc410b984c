#include "tools/record/record_targets.h"

#include <vector>

#include "tools/common/output_file.h"

std::string framePngPath(const std::string& prefix, uint32_t frame) {
  return prefix + "-" + std::to_string(frame) + ".png";
}

bool checkRecordTargets(const RecordOptions& o, std::string& error) {
  std::vector<std::string> pngPaths;
  if (!o.prefix.empty()) {
    std::set<uint32_t> wanted = o.frames;
    for (uint64_t frame = o.from; o.ranged && frame <= o.to; frame += o.step)
      wanted.insert(static_cast<uint32_t>(frame));
    for (uint32_t frame : wanted) pngPaths.push_back(framePngPath(o.prefix, frame));
  }
  for (const std::string& path : pngPaths)
    if (!output::checkTarget(path, o.force, error)) return false;
  if (!pngPaths.empty() && !output::checkFolder(pngPaths.front(), error)) return false;
  for (const std::string* path : {&o.gifPath, &o.videoPath})
    if (!path->empty() &&
        (!output::checkTarget(*path, o.force, error) || !output::checkFolder(*path, error)))
      return false;
  return true;
}
