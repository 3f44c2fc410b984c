// Where libavformat writes a clip: an AVIOContext onto a tool::OutputFile, so
// that the clip gets the temporary name, the refusals and the signal handling of
// every file the tools write. libavformat never opens a path itself.
//
// The MP4 and WebM muxers go back to fill in sizes and durations once they know
// them: a write before the end overwrites what is there, in place.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/output_file.h"

struct AVIOContext;

namespace record {

class ClipOutput {
 public:
  explicit ClipOutput(tool::OutputFile& file) : file_(file) {}
  ~ClipOutput();
  ClipOutput(const ClipOutput&) = delete;
  ClipOutput& operator=(const ClipOutput&) = delete;

  // The context for AVFormatContext::pb; null when it cannot be made.
  AVIOContext* context();
  // Why a write failed ("cannot write NAME: ..."), or empty.
  const std::string& failure() const { return failure_; }

 private:
  static int write(void* opaque, const uint8_t* bytes, int count);
  static int64_t seek(void* opaque, int64_t offset, int whence);

  tool::OutputFile& file_;
  AVIOContext* context_ = nullptr;
  uint64_t position_ = 0;
  std::string failure_;
};

}  // namespace record
