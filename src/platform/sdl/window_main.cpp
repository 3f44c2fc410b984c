// vistador on the host: the program on the simulated PC, with an SDL window as
// the PC's monitor and keyboard.
//
// The program runs on a thread of its own, paced like a PC of its time. The
// window opens when the program takes over the keyboard and closes when the
// program ends, so the usage and file-missing paths stay terminal programs. The
// window's thread shows the adapter's picture at the display's refresh, without
// waiting on the program (a frame can tear, as on the PC), and turns every key
// into PC scan code bytes delivered through the keyboard interrupt.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "monitor_picture.h"
#include "pc.h"
#include "scan_codes.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;

// The first Ctrl+C (or SIGTERM) asks the program to end cleanly; a second one,
// for a program that cannot get to its next check (standard output blocked),
// ends the process as the signal would.
void onQuitSignal(int number) {
  if (quitSignal) {
    std::signal(number, SIG_DFL);
    std::raise(number);
  }
  quitSignal = 1;
}

// Between the program's thread and the window's.
enum class Stage { Starting, WindowWanted, WindowOpen, ProgramEnded };
std::mutex stageMutex;
std::condition_variable stageChanged;
Stage stage = Stage::Starting;

void setStage(Stage next) {
  {
    std::lock_guard lock(stageMutex);
    stage = next;
  }
  stageChanged.notify_all();
}

// Called on the program's thread when it installs its keyboard handler: the
// window must be up before the intro is written.
void openWindowForProgram() {
  std::unique_lock lock(stageMutex);
  if (stage != Stage::Starting) return;
  stage = Stage::WindowWanted;
  stageChanged.notify_all();
  stageChanged.wait(lock, [] { return stage != Stage::WindowWanted; });
}

[[noreturn]] void failWithoutWindow(const std::string& why) {
  std::fprintf(stderr, "vistador: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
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

bool sameText(const pc::TextPicture& a, const pc::TextPicture& b) {
  return a.characters == b.characters && a.cursorColumn == b.cursorColumn &&
         a.cursorRow == b.cursorRow;
}

class Monitor {
 public:
  Monitor() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr)
      failWithoutWindow(
          "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
          "run it on a desktop or under xvfb-run");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      failWithoutWindow(std::string("cannot open the window: ") + SDL_GetError());

    // Twice the 640 x 480 picture where the desktop has room for it.
    int scale = 2;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        (usable.w < 2 * monitor::kWidth || usable.h < 2 * monitor::kHeight))
      scale = 1;
    window_ = SDL_CreateWindow("Vistador", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               scale * monitor::kWidth, scale * monitor::kHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr)
      failWithoutWindow(std::string("cannot open the window: ") + SDL_GetError());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // OpenGL drawn by the processor (no graphics card, a virtual display) costs
    // far more than SDL's own drawing straight into the window.
    if (renderer_ != nullptr && drawsOpenGlInSoftware(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr)
      failWithoutWindow(std::string("cannot draw in the window: ") + SDL_GetError());
    // Sharp pixels: the 4:3 picture at a whole multiple of its size, letterboxed.
    SDL_RenderSetLogicalSize(renderer_, monitor::kWidth, monitor::kHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 monitor::kWidth, monitor::kHeight);
    if (texture_ == nullptr)
      failWithoutWindow(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
      refreshPeriod_ = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
  }

  ~Monitor() {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Shows the adapter's picture now; returns when the next refresh is due.
  void present() {
    using Clock = std::chrono::steady_clock;
    ++refreshes_;
    // The BIOS cursor blinks every 16 refreshes.
    // A picture that has not changed is not drawn again: the intro's screen
    // changes only with the cursor's blink.
    bool cursorShown = refreshes_ / 16 % 2 == 0;
    bool changed = exposed_;
    exposed_ = false;
    if (pc::videoMode() == 0x13) {
      monitor::composeGraphics(pc::graphicsPicture(), pixels_.data());
      changed = changed || pixels_ != shown_;
      lastText_.reset();
    } else {
      pc::TextPicture text = pc::textPicture();
      if (changed || !lastText_ || !sameText(text, *lastText_) || cursorShown != lastCursor_) {
        monitor::composeText(text, pc::colourRegister(7), pc::colourRegister(0), cursorShown,
                             pixels_.data());
        changed = true;
      }
      lastText_ = text;
      lastCursor_ = cursorShown;
    }
    if (changed) {
      pixels_.swap(shown_);
      SDL_UpdateTexture(texture_, nullptr, shown_.data(), monitor::kWidth * 4);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
    }
    // Without a display that waits for its refresh, wait here instead of spinning.
    auto now = Clock::now();
    nextRefresh_ = nextRefresh_ + refreshPeriod_ < now ? now : nextRefresh_ + refreshPeriod_;
    if (nextRefresh_ > now + std::chrono::milliseconds(1))
      std::this_thread::sleep_until(nextRefresh_);
  }

  // The window needs drawing anew (resized, uncovered).
  void expose() { exposed_ = true; }

  void toggleFullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    exposed_ = true;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(monitor::kWidth * monitor::kHeight);
  std::vector<uint32_t> shown_ = std::vector<uint32_t>(monitor::kWidth * monitor::kHeight);
  bool exposed_ = true;
  std::optional<pc::TextPicture> lastText_;
  bool lastCursor_ = false;
  std::chrono::steady_clock::duration refreshPeriod_ = std::chrono::microseconds(16'667);
  std::chrono::steady_clock::time_point nextRefresh_{};
  uint64_t refreshes_ = 0;
};

void deliver(const ScanBytes& scan) {
  for (uint8_t i = 0; i < scan.count; ++i) pc::deliverKeyboardByte(scan.bytes[i]);
}

// The window's keyboard. Alt+Enter belongs to the window (full screen): its Enter
// never reaches the PC, nor does its release.
class Keyboard {
 public:
  void handle(const SDL_KeyboardEvent& key, Monitor& monitor) {
    SDL_Scancode code = key.keysym.scancode;
    if (key.type == SDL_KEYDOWN) {
      if (code == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT)) {
        if (!key.repeat) monitor.toggleFullscreen();
        enterSwallowed_ = true;
        return;
      }
      deliver(pressBytes(code));
    } else {
      if (code == SDL_SCANCODE_RETURN && enterSwallowed_) {
        enterSwallowed_ = false;
        return;
      }
      deliver(releaseBytes(code));
    }
  }

 private:
  bool enterSwallowed_ = false;
};

bool programEnded() {
  std::lock_guard lock(stageMutex);
  return stage == Stage::ProgramEnded;
}

}  // namespace

int main(int argc, char** argv) {
  pc::prepareHostProcess();
  std::signal(SIGINT, onQuitSignal);
  std::signal(SIGTERM, onQuitSignal);

  pc::powerOn();
  pc::setProcessorSpeed(pc::kIsaVgaWritesPerSecond);
  pc::observers().vectorSet = [](uint8_t number) {
    if (number == 9 && !(pc::interruptVector(9) == pc::kBiosKeyboardHandler))
      openWindowForProgram();
  };

  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::atomic<int> status{0};
  std::thread program([&] {
    status = pc::runProgram(arguments);
    setStage(Stage::ProgramEnded);
  });

  // Until the program wants its window, only a signal needs an answer.
  {
    std::unique_lock lock(stageMutex);
    while (!stageChanged.wait_for(lock, std::chrono::milliseconds(10),
                                  [] { return stage != Stage::Starting; })) {
      if (quitSignal) pc::requestQuit();
    }
  }
  if (!programEnded()) {
    Monitor monitor;
    setStage(Stage::WindowOpen);
    Keyboard keyboard;
    bool quitAsked = false;
    while (!programEnded()) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quitAsked = true;
        if (event.type == SDL_WINDOWEVENT) monitor.expose();
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
          keyboard.handle(event.key, monitor);
      }
      if (quitSignal) quitAsked = true;
      if (quitAsked) pc::requestQuit();
      monitor.present();
    }
  }
  program.join();
  return status;
}
