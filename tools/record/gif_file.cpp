#include "gif_file.h"

#include <gif_lib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

ColorMapObject* colourMap(const std::array<uint8_t, 768>& palette) {
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (map == nullptr) return nullptr;
  for (int i = 0; i < 256; ++i)
    map->Colors[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  return map;
}

struct Rectangle {
  int left, top, width, height;
};

// The smallest rectangle holding every pixel that differs; 1 x 1 when none does,
// since a frame cannot be empty.
Rectangle changedArea(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now,
                      int width, int height) {
  int top = 0, bottom = height - 1;
  auto row = [&](const std::vector<uint8_t>& pixels, int y) {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  };
  auto same = [&](int y) { return std::memcmp(row(before, y), row(now, y), width) == 0; };
  while (top <= bottom && same(top)) ++top;
  if (top > bottom) return {0, 0, 1, 1};
  while (same(bottom)) --bottom;
  int left = width - 1, right = 0;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t *a = row(before, y), *b = row(now, y);
    for (int x = 0; x < left; ++x)
      if (a[x] != b[x]) {
        left = x;
        break;
      }
    for (int x = width - 1; x > right; --x)
      if (a[x] != b[x]) {
        right = x;
        break;
      }
  }
  if (right < left) right = left;
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

int frameDelay(uint64_t index, double framesPerSecond) {
  auto end = [&](uint64_t frames) {
    return std::llround(static_cast<double>(frames) * 100.0 / framesPerSecond);
  };
  return static_cast<int>(end(index + 1) - end(index));
}

GifAnimation::~GifAnimation() { abandon(); }

bool GifAnimation::failed(std::string& error, int code) {
  error = "cannot write " + path_ + ": " +
          (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_CLOSE_FAILED
               ? std::string(std::strerror(errno))
               : std::string(GifErrorString(code)));
  abandon();
  return false;
}

bool GifAnimation::open(const std::string& path, int width, int height, std::string& error) {
  abandon();
  path_ = path;
  width_ = width;
  height_ = height;
  frames_ = 0;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  temporary_ = path + ".XXXXXX";
  int descriptor = ::mkstemp(temporary_.data());
  if (descriptor < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    temporary_.clear();
    return false;
  }
  // The permissions an ordinary new file would get.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  int code = 0;
  gif_ = EGifOpenFileHandle(descriptor, &code);
  if (gif_ == nullptr) {
    ::close(descriptor);
    return failed(error, code);
  }
  EGifSetGifVersion(gif_, true);
  return true;
}

bool GifAnimation::add(const FramePicture& frame, int delay, std::string& error) {
  if (gif_ == nullptr) {
    error = "cannot write " + path_ + ": not open";
    return false;
  }
  bool first = frames_ == 0;
  if (first) {
    globalPalette_ = frame.palette;
    ColorMapObject* map = colourMap(globalPalette_);
    if (map == nullptr) return failed(error, E_GIF_ERR_NOT_ENOUGH_MEM);
    // Colour resolution 6: the DAC's bits a primary.
    int status = EGifPutScreenDesc(gif_, width_, height_, 6, 0, map);
    GifFreeMapObject(map);
    if (status == GIF_ERROR) return failed(error, gif_->Error);
    // Loops for ever.
    const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
      return failed(error, gif_->Error);
  }
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR)
    return failed(error, gif_->Error);

  // What stays on the canvas is colours, not numbers: only under the same colour
  // table can the unchanged part be left out.
  bool samePalette = !first && frame.palette == previousPalette_;
  Rectangle area = samePalette ? changedArea(previous_, frame.pixels, width_, height_)
                               : Rectangle{0, 0, width_, height_};
  ColorMapObject* local = nullptr;
  if (frame.palette != globalPalette_ && (local = colourMap(frame.palette)) == nullptr)
    return failed(error, E_GIF_ERR_NOT_ENOUGH_MEM);
  int status = EGifPutImageDesc(gif_, area.left, area.top, area.width, area.height, false, local);
  if (local != nullptr) GifFreeMapObject(local);
  if (status == GIF_ERROR) return failed(error, gif_->Error);
  for (int y = area.top; y < area.top + area.height; ++y) {
    auto* line = const_cast<GifPixelType*>(frame.pixels.data() +
                                           static_cast<size_t>(y) * static_cast<size_t>(width_) +
                                           static_cast<size_t>(area.left));
    if (EGifPutLine(gif_, line, area.width) == GIF_ERROR) return failed(error, gif_->Error);
  }
  previous_ = frame.pixels;
  previousPalette_ = frame.palette;
  ++frames_;
  return true;
}

bool GifAnimation::finish(std::string& error) {
  if (gif_ == nullptr) {
    error = "cannot write " + path_ + ": not open";
    return false;
  }
  if (frames_ == 0) {
    error = path_ + " not written: no frames";
    abandon();
    return false;
  }
  int code = 0;
  int status = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (status == GIF_ERROR) return failed(error, code);
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

void GifAnimation::abandon() {
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}
