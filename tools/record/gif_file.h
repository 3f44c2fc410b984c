// Animated GIF files, written frame by frame as they are drawn: giflib writes
// the screen and the extensions, the recorder's own code each image's colours
// and compressed pixels (gif_frame.h). gif_in_memory.h makes the same bytes
// without giflib.
//
// With one job, every frame is compressed on the calling thread as it comes.
// With more, the frames are compressed on that many threads at once, each into
// memory, and written in their order: the file is byte for byte the one a
// single job writes.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/record/frame_picture.h"
#include "tools/record/gif_container.h"

struct GifFileType;  // giflib's encoder

namespace record {

// The cores this process may run on.
unsigned availableCores();

class GifAnimation {
 public:
  GifAnimation();
  ~GifAnimation();  // an animation not finished is removed
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Starts a looping animation of width x height in a temporary file beside
  // `path`, compressed by `jobs` threads (at least 1).
  bool open(const std::string& path, int width, int height, unsigned jobs, std::string& error);
  // Adds a frame of colour-register numbers shown for `delay` centiseconds. Only
  // the rectangle that differs from the frame before is stored, in the colours of
  // the first frame's registers, or in a colour table of its own when it has
  // colours those have not or a table of its own pays.
  bool add(FramePicture frame, int delay, std::string& error);
  // Ends the file and puts it in place of `path` (replacing a file or link there
  // only with `replace`).
  bool finish(bool replace, std::string& error);
  // Removes the unfinished file.
  void abandon();

  uint64_t framesAdded() const { return frames_; }
  uint64_t bytesWritten() const { return file_.size(); }

 private:
  struct Job {
    std::shared_ptr<const FramePicture> previous, frame;
    int delay = 0;
    bool done = false, failed = false;
    std::vector<uint8_t> bytes;
  };

  bool failed(std::string& error, int code);
  bool writeDone(bool wait, std::string& error);
  void work();
  void stopWorkers();

  tool::OutputFile file_;
  std::unique_ptr<struct GifSink> sink_;
  ::GifFileType* gif_ = nullptr;  // one job: the encoder writing the file
  std::string path_;
  int width_ = 0, height_ = 0;
  uint64_t frames_ = 0;
  std::shared_ptr<const FramePicture> previous_;
  std::array<uint8_t, 768> globalPalette_{};

  // More jobs: frames waiting or being compressed, oldest first.
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable jobReady_, jobDone_;
  std::deque<std::shared_ptr<Job>> queue_;  // in the order of the file
  size_t nextToStart_ = 0;                  // index in queue_ of the first job not taken
  bool stopping_ = false;
};

}  // namespace record
