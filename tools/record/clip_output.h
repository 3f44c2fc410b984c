// Where libavformat writes a clip: an AVIOContext onto a tool::OutputFile, so
// that the clip gets the temporary name, the refusals and the signal handling of
// every file the tools write. libavformat never opens a path itself.
//
// The MP4 and WebM muxers go back to fill in sizes and durations once they know
// them: a write before the end overwrites what is there, in place. The MP4
// muxer's fast start reads the file back to move its index to the front: it
// gets the same file, for reading, through openForReading.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/output_file.h"

struct AVIOContext;
struct AVFormatContext;
struct AVDictionary;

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
  // For AVFormatContext::io_open and io_close2, with the format's `opaque` this
  // output: whatever name the muxer asks for, the clip's own file read from its
  // start; no other file, and none for writing, is ever opened.
  static int openForReading(AVFormatContext* format, AVIOContext** context, const char* url,
                            int flags, AVDictionary** options);
  static int closeReading(AVFormatContext* format, AVIOContext* context);

 private:
  static int write(void* opaque, const uint8_t* bytes, int count);
  static int64_t seek(void* opaque, int64_t offset, int whence);
  static int read(void* opaque, uint8_t* bytes, int count);
  static int64_t seekReading(void* opaque, int64_t offset, int whence);

  tool::OutputFile& file_;
  AVIOContext* context_ = nullptr;
  uint64_t position_ = 0;
  uint64_t readPosition_ = 0;  // of the one reading open at a time
  std::string failure_;
};

}  // namespace record
