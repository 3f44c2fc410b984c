// Video clips of the zoom through FFmpeg's libraries: H.264 in MP4 or VP9 in
// WebM, chosen by the file's name.
//
// A clip is the monitor's 4:3 picture, 640 x 480 (each pixel of the 320 columns
// two wide, each scan line 1.2 tall: the GIF's --aspect --scale 2 frame), times a
// whole number with each pixel a square of equal pixels, so that no scaling
// blurs a pixel and each chroma sample of 4:2:0 lies on pixels of one colour
// across. Colours are tagged: BT.709 primaries and matrix, the sRGB transfer,
// limited range; a lossless clip is RGB itself (H.264 High 4:4:4, VP9 profile 1),
// exact but played by fewer players.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/common/output_file.h"
#include "tools/record/frame_picture.h"

namespace record {

enum class ClipFormat { Unknown, Mp4, WebM };

// By the name's ending: .mp4, .m4v, .mov (H.264) or .webm (VP9), in any case.
ClipFormat clipFormatOf(const std::string& path);

// The encoder's threads for `jobs`, chosen so that a clip's bytes are the same
// for every number of jobs and on every machine: H.264 always on kH264Threads,
// VP9 on `jobs` but at least 2.
inline constexpr int kH264Threads = 4;
int encoderThreads(ClipFormat format, unsigned jobs);

struct ClipSettings {
  static constexpr int kMaxScale = 4;
  static constexpr int kCodecQuality = -1;
  // The frame's size the clip is made of, and the clip's: 640 x 480 times `scale`.
  static constexpr FrameSize kFrameSize{2, true};
  int scale = 1;
  // The encoder's constant rate factor: lower is better and larger (H.264 0 to
  // 51, default 23; VP9 0 to 63, default 31).
  int quality = kCodecQuality;
  bool lossless = false;
  // Each frame lasts this many 35ths of a second.
  int frameTicks = 1;
  unsigned threads = 1;  // --jobs (see encoderThreads)
};

class VideoClip {
 public:
  VideoClip();
  ~VideoClip();  // a clip not finished is removed
  VideoClip(const VideoClip&) = delete;
  VideoClip& operator=(const VideoClip&) = delete;

  // Starts the clip in a temporary file beside `path`.
  bool open(const std::string& path, const ClipSettings& settings, std::string& error);
  // Adds a frame of ClipSettings::kFrameSize.
  bool add(const FramePicture& frame, std::string& error);
  // Encodes what the encoder holds back, ends the file and puts it in place of
  // `path` (replacing a file or link there only with `replace`).
  bool finish(bool replace, std::string& error);
  // Removes the unfinished file.
  void abandon();

  uint64_t framesAdded() const { return frames_; }
  uint64_t bytesWritten() const { return file_.size(); }

 private:
  struct Encoder;
  bool failed(const std::string& what, int code, std::string& error);
  bool encode(bool last, std::string& error);

  tool::OutputFile file_;
  std::unique_ptr<Encoder> encoder_;
  std::string path_;
  int scale_ = 1;
  uint64_t frames_ = 0;
};

}  // namespace record
