#include "tools/record/gif_file.h"

#include <gif_lib.h>
#include <sched.h>

#include <new>
#include <system_error>

#include "tools/common/shown_name.h"
#include "tools/common/tool_process.h"
#include "tools/record/gif_colours.h"
#include "tools/record/gif_frame.h"

namespace record {

// Where giflib's bytes go: the file, or memory.
struct GifSink {
  tool::OutputFile* file = nullptr;
  std::vector<uint8_t>* memory = nullptr;
  std::string failure;

  static int write(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* sink = static_cast<GifSink*>(gif->UserData);
    if (sink->memory != nullptr) {
      sink->memory->insert(sink->memory->end(), bytes, bytes + count);
      return count;
    }
    return sink->file->write(bytes, static_cast<size_t>(count), sink->failure) ? count : 0;
  }
};

namespace {

ColorMapObject* colourMap(const gif::ColourTable& table) {
  const int entries = static_cast<int>(table.size() / 3);
  ColorMapObject* map = GifMakeMapObject(entries, nullptr);
  if (map == nullptr) return nullptr;
  for (int i = 0; i < entries; ++i)
    map->Colors[i] = {table[i * 3], table[i * 3 + 1], table[i * 3 + 2]};
  return map;
}

// The logical screen with the colours of the first frame's registers as its
// colour table, and the loop for ever. GIF_ERROR or GIF_OK.
int putScreen(GifFileType* gif, int width, int height, const std::array<uint8_t, 768>& palette) {
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = colourMap(gif::animationTable(palette));
  if (map == nullptr) return GIF_ERROR;
  // Colour resolution 6: the DAC's bits a primary.
  int status = EGifPutScreenDesc(gif, width, height, 6, 0, map);
  GifFreeMapObject(map);
  if (status == GIF_ERROR) return GIF_ERROR;
  const GifByteType loop[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR)
    return GIF_ERROR;
  return GIF_OK;
}

// One frame: its delay, its place, its colour table if it has one, and its
// compressed pixels. `previous` is null for the first frame.
int putFrame(GifFileType* gif, const FramePicture* previous, const FramePicture& frame,
             const std::array<uint8_t, 768>& globalPalette, int delay) {
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) return GIF_ERROR;
  // The image itself is not giflib's: it goes after what giflib has put, through
  // the same output.
  std::vector<uint8_t> image;
  gif::appendFrameImage(previous, frame, globalPalette, image);
  const int size = static_cast<int>(image.size());
  return GifSink::write(gif, image.data(), size) == size ? GIF_OK : GIF_ERROR;
}

// A frame compressed on its own into memory: exactly the bytes it adds to a file.
bool compressFrame(const FramePicture* previous, const FramePicture& frame,
                   const std::array<uint8_t, 768>& globalPalette, int delay,
                   std::vector<uint8_t>& bytes) {
  GifSink memory;
  memory.memory = &bytes;
  int code = 0;
  GifFileType* gif = EGifOpen(&memory, GifSink::write, &code);
  if (gif == nullptr) return false;
  // The encoder needs its screen first; the frame's own bytes come after it.
  bool made = putScreen(gif, frame.width, frame.height, globalPalette) == GIF_OK;
  const size_t screen = bytes.size();
  made = made && putFrame(gif, previous, frame, globalPalette, delay) == GIF_OK;
  const size_t end = bytes.size();
  EGifCloseFile(gif, &code);
  bytes.resize(end);
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(screen));
  return made;
}

}  // namespace

unsigned availableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

GifAnimation::GifAnimation() = default;
GifAnimation::~GifAnimation() { abandon(); }

bool GifAnimation::failed(std::string& error, int code) {
  if (sink_ != nullptr && !sink_->failure.empty()) {
    error = sink_->failure;
  } else if (code != 0 || error.empty()) {
    // giflib names its own errors; code 0 is none of them (a write that failed
    // here has said why already).
    const char* why = GifErrorString(code);
    error = "cannot write " + tool::outputName(path_) + ": " + (why ? why : "the encoder failed");
  }
  abandon();
  return false;
}

bool GifAnimation::open(const std::string& path, int width, int height, unsigned jobs,
                        std::string& error) {
  abandon();
  path_ = path;
  width_ = width;
  height_ = height;
  frames_ = 0;
  if (!file_.open(path, error)) return false;
  sink_ = std::make_unique<GifSink>();
  sink_->file = &file_;
  if (jobs <= 1) {
    int code = 0;
    gif_ = EGifOpen(sink_.get(), GifSink::write, &code);
    if (gif_ == nullptr) return failed(error, code);
    return true;
  }
  stopping_ = false;
  try {
    for (unsigned i = 0; i < jobs; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No more threads to be had (ulimit -u, ulimit -v): the ones started do the
    // work, or none, and then the frames are compressed here, as with one job.
    if (workers_.empty()) {
      int code = 0;
      gif_ = EGifOpen(sink_.get(), GifSink::write, &code);
      if (gif_ == nullptr) return failed(error, code);
    }
  }
  return true;
}

bool GifAnimation::add(FramePicture picture, int delay, std::string& error) {
  if (sink_ == nullptr) {
    error = "cannot write " + tool::outputName(path_) + ": not open";
    return false;
  }
  auto frame = std::make_shared<const FramePicture>(std::move(picture));
  if (frames_ == 0) {
    globalPalette_ = frame->palette;
    if (gif_ != nullptr) {
      if (putScreen(gif_, width_, height_, globalPalette_) == GIF_ERROR)
        return failed(error, gif_->Error);
    } else {
      // The screen as a single job's encoder writes it, made in memory.
      std::vector<uint8_t> screen;
      GifSink memory;
      memory.memory = &screen;
      int code = 0;
      GifFileType* gif = EGifOpen(&memory, GifSink::write, &code);
      bool made = gif != nullptr && putScreen(gif, width_, height_, globalPalette_) == GIF_OK;
      if (gif != nullptr) EGifCloseFile(gif, &code);
      if (!made) return failed(error, E_GIF_ERR_NOT_ENOUGH_MEM);
      screen.pop_back();  // the trailer that closing added
      if (!file_.write(screen.data(), screen.size(), error)) return failed(error, 0);
    }
  }
  if (gif_ != nullptr) {
    if (putFrame(gif_, previous_.get(), *frame, globalPalette_, delay) == GIF_ERROR)
      return failed(error, gif_->Error);
  } else {
    auto job = std::make_shared<Job>();
    job->previous = previous_;
    job->frame = frame;
    job->delay = delay;
    {
      std::unique_lock lock(mutex_);
      // A bounded queue: the frames in memory stay a few for each thread.
      while (queue_.size() >= 2 * workers_.size()) {
        lock.unlock();
        if (!writeDone(true, error)) return false;
        lock.lock();
      }
      queue_.push_back(job);
    }
    jobReady_.notify_one();
    if (!writeDone(false, error)) return false;
  }
  previous_ = frame;
  ++frames_;
  return true;
}

// Writes the compressed frames at the head of the queue; with `wait`, at least
// the first one, waiting for it.
bool GifAnimation::writeDone(bool wait, std::string& error) {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      if (queue_.empty()) return true;
      if (wait) jobDone_.wait(lock, [this] { return queue_.front()->done; });
      if (!queue_.front()->done) return true;
      job = queue_.front();
      queue_.pop_front();
      --nextToStart_;
    }
    wait = false;
    if (job->failed) return failed(error, E_GIF_ERR_NOT_ENOUGH_MEM);
    if (!file_.write(job->bytes.data(), job->bytes.size(), error)) return failed(error, 0);
  }
}

void GifAnimation::work() {
  // Signals are for the main thread, which tidies up the files.
  tool::blockStopSignals();
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      jobReady_.wait(lock, [this] { return stopping_ || nextToStart_ < queue_.size(); });
      if (nextToStart_ >= queue_.size()) return;
      job = queue_[nextToStart_++];
    }
    try {
      job->failed =
          !compressFrame(job->previous.get(), *job->frame, globalPalette_, job->delay, job->bytes);
    } catch (const std::bad_alloc&) {
      job->failed = true;  // said on the main thread, as giflib's own lack of memory
    }
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    jobDone_.notify_all();
  }
}

void GifAnimation::stopWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  queue_.clear();
  nextToStart_ = 0;
}

bool GifAnimation::finish(bool replace, std::string& error) {
  if (sink_ == nullptr) {
    error = "cannot write " + tool::outputName(path_) + ": not open";
    return false;
  }
  if (frames_ == 0) {
    error = tool::outputName(path_) + " not written: no frames";
    abandon();
    return false;
  }
  if (gif_ != nullptr) {
    int code = 0;
    int status = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (status == GIF_ERROR) return failed(error, code);
  } else {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) break;
      }
      if (!writeDone(true, error)) return false;
    }
    stopWorkers();
    const uint8_t trailer = 0x3B;
    if (!file_.write(&trailer, 1, error)) return failed(error, 0);
  }
  if (!file_.commit(replace, error)) {
    abandon();
    return false;
  }
  sink_.reset();
  previous_.reset();
  return true;
}

void GifAnimation::abandon() {
  if (!workers_.empty()) stopWorkers();
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
  }
  file_.abandon();
  sink_.reset();
  previous_.reset();
}

}  // namespace record
