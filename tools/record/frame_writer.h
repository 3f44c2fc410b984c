// Each frame the recording wants, written as the program draws it: a PNG file of
// its own, a frame of the GIF, a frame of the clip, or all of them.
#pragma once

#include <cstdint>
#include <string>

#include "tools/record/gif_file.h"
#include "tools/record/progress_bar.h"
#include "tools/record/record_options.h"
#include "tools/record/video_clip.h"

namespace record {

class FrameWriter {
 public:
  FrameWriter(const RecordOptions& options, GifAnimation& gif, VideoClip& video,
              ProgressBar& progress)
      : options_(options), gif_(gif), video_(video), progress_(progress) {}

  // The picture on show right after frame `frame`, into every file that wants it.
  // A write that fails says why on standard error, gives the GIF and the clip up
  // and asks the program to quit: nothing more can be saved.
  void write(uint32_t frame);

  bool failed() const { return failed_; }
  uint64_t picturesWritten() const { return pictures_; }
  uint64_t pictureBytes() const { return pictureBytes_; }
  const std::string& firstPicture() const { return firstPicture_; }
  const std::string& lastPicture() const { return lastPicture_; }

 private:
  bool writePng(uint32_t frame, const FramePicture& picture, std::string& error);

  const RecordOptions& options_;
  GifAnimation& gif_;
  VideoClip& video_;
  ProgressBar& progress_;
  bool failed_ = false;
  uint64_t pictures_ = 0, pictureBytes_ = 0;
  std::string firstPicture_, lastPicture_;
};

}  // namespace record
