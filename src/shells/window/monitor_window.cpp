#include "shells/window/monitor_window.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "frontend/monitor_picture.h"

namespace {

[[noreturn]] void failWithoutWindow(const std::string& why) {
  std::fprintf(stderr, "vistador: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// SDL's video on a desktop. Unless the user chose a driver, only the drivers that
// show a window on a desktop are tried, so that a DISPLAY left over from another
// session fails here instead of opening a window nobody sees.
void openVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      failWithoutWindow(std::string("cannot open the window: ") + SDL_GetError());
    return;
  }
  auto setting = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
  };
  const char* x11 = setting("DISPLAY");
  const char* wayland = setting("WAYLAND_DISPLAY");
  if (x11 == nullptr && wayland == nullptr)
    failWithoutWindow(
        "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
        "run it on a desktop or under xvfb-run");
  std::string tried;
  for (auto [driver, variable, value] :
       {std::tuple{"x11", "DISPLAY", x11}, std::tuple{"wayland", "WAYLAND_DISPLAY", wayland}}) {
    if (value == nullptr) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return;
    tried += std::string(tried.empty() ? "" : " or ") + variable + "=" + value +
             " (SDL: " + SDL_GetError() + ")";
    SDL_Quit();
  }
  failWithoutWindow("no display answers at " + tried + "; run it on a desktop or under xvfb-run");
}

// A graphics card the window can draw with: a render node of the kernel's.
bool hasGraphicsCard() {
  for (int node = 128; node < 136; ++node) {
    std::string path = "/dev/dri/renderD" + std::to_string(node);
    if (::access(path.c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

bool drawsOpenGlInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  return name != nullptr && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                             std::strstr(name, "Software"));
}

bool isXrgb(const SDL_Surface* surface) {
  return surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

MonitorWindow::MonitorWindow(const WindowOptions& options) : options_(options) {
  openVideo();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");

  // The size asked for, within the desktop's room; else twice the 640 x 480
  // picture where the desktop has room for it. Full screen, it is the size the
  // window comes back to.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
  const WindowSize size = windowSizeFor(options, usable.w, usable.h);
  std::fputs(size.note.c_str(), stderr);
  const int width = size.width, height = size.height;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Vistador", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (window_ == nullptr)
    failWithoutWindow(std::string("cannot open the window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, frontend::kWidth / 2, frontend::kHeight / 2);

  // A graphics card scales the picture for nothing; OpenGL drawn by the processor
  // (no card, a virtual display) would cost far more than composing the picture
  // at the window's size, and tens of megabytes of memory. SDL_RENDER_DRIVER, the
  // user's choice of SDL's drawing, takes the texture's way too.
  bool chosen = std::getenv("SDL_RENDER_DRIVER") != nullptr;
  if (chosen || hasGraphicsCard()) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr && !chosen && drawsOpenGlInSoftware(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (renderer_ == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    if (!isXrgb(surface_)) {
      surface_ = nullptr;
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 frontend::kWidth, frontend::kHeight);
    if (texture_ == nullptr)
      failWithoutWindow(std::string("cannot draw in the window: ") + SDL_GetError());
  } else if (surface_ == nullptr) {
    failWithoutWindow(std::string("cannot draw in the window: ") + SDL_GetError());
  }
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    refreshPeriod_ = 1000 / mode.refresh_rate;
}

// The window goes when the process ends: the display server takes down what a
// closed connection leaves. Taking it down here would cost time after the
// program's last line, and can meet an X error of SDL's own making (a wake-up
// message of its own to the window just destroyed) that Xlib answers by ending
// the process with status 1.
MonitorWindow::~MonitorWindow() = default;

void MonitorWindow::toggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  placed_ = false;
}

void MonitorWindow::refresh(bool cursorShown) {
  if (renderer_ == nullptr)
    refreshSurface(cursorShown);
  else
    refreshTexture(cursorShown);
}

void MonitorWindow::place() {
  int width = 0, height = 0;
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
  } else {
    // The window's pixels are made anew at its new size.
    surface_ = SDL_GetWindowSurface(window_);
    if (!isXrgb(surface_)) {
      surface_ = nullptr;  // none now: tried again at the next refresh
      return;
    }
    width = surface_->w;
    height = surface_->h;
  }
  bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  placement_ = frontend::placePicture(width, height, options_.scalingFor(fullscreen));
  tracker_.forget();
  placed_ = true;
}

void MonitorWindow::refreshSurface(bool cursorShown) {
  bool whole = !placed_;
  if (whole) place();
  if (surface_ == nullptr) return;
  frontend::Changes changes = tracker_.look(placement_.height, cursorShown);
  if (changes.empty() && !whole) return;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  if (whole) SDL_FillRect(surface_, nullptr, 0);
  const int pitch = surface_->pitch / 4;
  uint32_t* origin = static_cast<uint32_t*>(surface_->pixels) +
                     static_cast<std::ptrdiff_t>(placement_.y) * pitch + placement_.x;
  SDL_Rect changed[frontend::Changes::kMost];
  for (int i = 0; i < changes.count; ++i) {
    const frontend::Rows& rows = changes.rows[i];
    tracker_.compose(rows, origin, placement_.width, placement_.height, pitch);
    changed[i] = {placement_.x, placement_.y + rows.first, placement_.width,
                  rows.last - rows.first};
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, changed, changes.count);
}

void MonitorWindow::refreshTexture(bool cursorShown) {
  bool whole = !placed_;
  if (whole) place();
  frontend::Changes changes = tracker_.look(frontend::kHeight, cursorShown);
  if (changes.empty() && !whole) return;
  for (int i = 0; i < changes.count; ++i) {
    const frontend::Rows& rows = changes.rows[i];
    SDL_Rect changed{0, rows.first, frontend::kWidth, rows.last - rows.first};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &changed, &pixels, &pitch) == 0) {
      // The locked pixels start at the first changed row.
      uint32_t* first = static_cast<uint32_t*>(pixels);
      tracker_.compose(rows, first - static_cast<std::ptrdiff_t>(rows.first) * (pitch / 4),
                       frontend::kWidth, frontend::kHeight, pitch / 4);
      SDL_UnlockTexture(texture_);
    }
  }
  SDL_Rect where{placement_.x, placement_.y, placement_.width, placement_.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &where);
  SDL_RenderPresent(renderer_);
}
