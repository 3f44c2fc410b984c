// The recorder's command line: the program's own arguments, the frames wanted and
// where they go.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/common/tool_process.h"
#include "tools/record/frame_names.h"
#include "tools/record/frame_picture.h"
#include "tools/record/video_clip.h"

namespace record {

struct RecordOptions {
  std::vector<std::string> arguments;  // the program's command line (normally one base name)
  std::set<uint32_t> frames;           // --frame N, each on its own
  bool ranged = false;                 // --from N --to M
  uint32_t from = 0, to = 0, step = 1;
  std::string out;  // --out: a prefix, a folder or a pattern
  FrameNames pngNames;
  std::string gifPath;
  std::string videoPath;  // --video FILE, with the clip's --video-scale, --crf, --lossless
  ClipSettings clip;
  bool indexedPng = false, force = false, quiet = false;
  bool console = false;     // --console: the program's text even with --quiet
  bool textOnly = false;    // --text-only: the program alone, nothing saved
  FrameSize size{1, true};  // the 4:3 picture unless --scan-lines
  unsigned jobs = 1;

  // Frame `frame` belongs to the range, at its step.
  bool inRange(uint32_t frame) const {
    return ranged && frame >= from && frame <= to && (frame - from) % step == 0;
  }
  // Whether the program's text goes on to standard output.
  bool copiesConsole() const { return (!quiet || console) && !writesStandardOutput(); }
  // An output goes to standard output ("-"), which then holds nothing else.
  bool writesStandardOutput() const { return out == "-" || gifPath == "-" || videoPath == "-"; }
  // The one frame written as a PNG file, when there is only one.
  std::optional<uint32_t> onlyPicture() const {
    if (!ranged) return frames.size() == 1 ? std::optional(*frames.begin()) : std::nullopt;
    const bool alone =
        from + step > to && (frames.empty() || (frames.size() == 1 && *frames.begin() == from));
    return alone ? std::optional(from) : std::nullopt;
  }
  // The frames the run exports, as the progress bar counts them.
  uint64_t framesExported() const {
    return ranged ? (uint64_t{to} - from) / step + 1 : frames.size();
  }
};

// The ways to run the recorder, for its usage errors.
extern const tool::Synopsis kRecordSynopsis;

// Reads the command line into `options`. Returns -1 when the run goes on, or the
// status to exit with at once: after --help or --version, or a bad command line
// (host::kBadCommandLine, with the problem said on standard error).
int parseRecordOptions(int argc, char** argv, RecordOptions& options);

}  // namespace record
