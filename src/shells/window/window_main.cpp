// vistador on the host: the program on the simulated PC, with an SDL window as
// the PC's monitor and keyboard.
//
// The program runs on a thread of its own, paced like a PC of its time. The
// window opens when the program takes over the keyboard, so the usage and
// file-missing paths stay terminal programs, and closes when the program ends;
// after a run-time error it stays open on the text screen with the report until a
// key is pressed. The window's thread shows the adapter's picture at the
// display's refresh, without waiting on the program, and turns every key into PC
// scan code bytes delivered through the keyboard interrupt.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/pc.h"
#include "shells/host/argument_hints.h"
#include "shells/host/exit_statuses.h"
#include "shells/host/formatted_text.h"
#include "shells/host/host_process.h"
#include "shells/host/standard_streams.h"
#include "shells/window/monitor_window.h"
#include "shells/window/scan_codes.h"
#include "shells/window/window_options.h"
#include "targets/pc/vistador_program.h"
#include "watcher/phase_watcher.h"

namespace {

volatile std::sig_atomic_t quitSignal = 0;

// The first Ctrl+C, SIGTERM or SIGHUP (the terminal closed) asks the program to
// end cleanly; a second one, for a program that cannot get to its next check
// (standard output blocked), ends the process as the signal would.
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
// An SDL event that wakes the window's thread when the program has ended.
std::atomic<uint32_t> programEndedEvent{0};

void setStage(Stage next) {
  {
    std::lock_guard lock(stageMutex);
    stage = next;
  }
  stageChanged.notify_all();
}

bool programEnded() {
  std::lock_guard lock(stageMutex);
  return stage == Stage::ProgramEnded;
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

// The window's keyboard. Alt+Enter belongs to the window (full screen): its Enter
// never reaches the PC, nor does its release. Every other key, Ctrl+C too, is the
// PC keyboard's.
class Keyboard {
 public:
  void handle(const SDL_KeyboardEvent& key, MonitorWindow& monitor) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool down = key.type == SDL_KEYDOWN;
    if (code == SDL_SCANCODE_RETURN && down && (key.keysym.mod & KMOD_ALT)) {
      if (!key.repeat) monitor.toggleFullscreen();
      enterSwallowed_ = true;
      return;
    }
    if (code == SDL_SCANCODE_RETURN && !down && enterSwallowed_) {
      enterSwallowed_ = false;
      return;
    }
    frontend::deliverKey(keyOf(code), down);
  }

 private:
  bool enterSwallowed_ = false;
};

// The window's life: it shows the PC's monitor and takes its keys until the
// program ends; after a run-time error (`status` not 0) it goes on showing the
// report until a key, the window's close or a signal.
void runWindow(const std::atomic<int>& status, const WindowOptions& options) {
  using Clock = std::chrono::steady_clock;
  MonitorWindow monitor(options);
  programEndedEvent = SDL_RegisterEvents(1);
  setStage(Stage::WindowOpen);
  Keyboard keyboard;
  const auto period = std::chrono::milliseconds(monitor.refreshPeriod());
  const auto start = Clock::now();
  auto nextRefresh = start;
  bool quitAsked = false, ended = false;
  for (;;) {
    if (!ended && programEnded()) {
      ended = true;
      if (status == 0) break;
    }
    if (quitSignal) quitAsked = true;
    if (quitAsked && ended) break;
    if (quitAsked) pc::requestQuit();
    auto now = Clock::now();
    if (now >= nextRefresh) {
      // The BIOS cursor blinks every 16 of the VGA's 70 refreshes a second.
      constexpr auto kBlink = std::chrono::microseconds(16'000'000 / 70);
      monitor.refresh((now - start) / kBlink % 2 == 0);
      // A text screen changes with the program's lines: looked at half as often.
      auto next = nextRefresh + (pc::videoMode() == pc::kMode13h ? period : 2 * period);
      nextRefresh = next < now ? now + period : next;
      continue;
    }
    // Keys are taken as they come; a signal is seen at the next refresh at latest.
    int wait =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(nextRefresh - now).count());
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, wait)) continue;
    do {
      if (event.type == SDL_QUIT) quitAsked = true;
      if (event.type == SDL_WINDOWEVENT) monitor.windowChanged();
      if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        if (!ended)
          keyboard.handle(event.key, monitor);
        else if (event.type == SDL_KEYDOWN && !event.key.repeat)
          quitAsked = true;  // a key pressed after the end, not one held since
      }
    } while (SDL_PollEvent(&event));
  }
}

constexpr const char* kUsage =
    "Usage: vistador BASE\n"
    "  or:  vistador WINDOW-OPTION... -- BASE\n";

int answerHostOption(WindowCommandLine::Answer answer) {
  // Lost output is a failed write and host::kOutputLost, as for every tool: never
  // SIGPIPE.
  host::prepareHostProcess();
  if (answer == WindowCommandLine::Answer::version)
    return host::answerOnStandardOutput("vistador " VISTADOR_VERSION "\n");
  return host::answerOnStandardOutput(
      host::formatted(
          "%s"
          "Zooms the picture BASE.vga with its palette BASE.pal as an endlessly tiled\n"
          "texture, in a window that is the monitor and keyboard of a PC of its time.\n"
          "Space ends the intro, Esc the zoom; Alt+Enter: full screen and back.\n"
          "The program's own texts go to standard output, as on DOS.\n"
          "\n"
          "The window's options come first and end at --; without them every argument\n"
          "is the program's. They never change what the program sees. They are read as\n"
          "the tools' are: --scale 2 or --scale=2, and abbreviated (--full).\n"
          "  --fullscreen  start in full screen\n"
          "  --sharp       the picture at whole multiples of 640 x 480 only (the default\n"
          "                in a window)\n"
          "  --fill        the largest 4:3 picture that fits, each pixel the nearest one\n"
          "                (the default in full screen)\n"
          "  --scale N     the window N times 640 x 480, N from 1 to 8 (default: 2 where\n"
          "                the desktop has room, else 1), or as large a multiple as the\n"
          "                desktop has room for\n"
          "  --size WxH    the window W x H pixels, from 320x240 to 16384x16384\n"
          "  -h, --help    this text (the only argument, or among the window's options)\n"
          "  --version     the version (the same)\n"
          "\n"
          "Exit status: 0, or the DOS error number of a run-time error; 1 without a\n"
          "display to open the window on, or when the program's thread cannot start;\n"
          "%d a bad window option; %d when this text or the version is lost (standard\n"
          "output closed or full).\n",
          kUsage, host::kBadCommandLine, host::kOutputLost)
          .c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const WindowCommandLine line = splitCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Answered by the host build itself: the help and the version, and a bad window
  // option, as every tool answers them.
  if (line.answer != WindowCommandLine::Answer::none) return answerHostOption(line.answer);
  if (!line.error.empty()) {
    std::fprintf(stderr, "vistador: %s\n%sTry 'vistador --help' for more.\n", line.error.c_str(),
                 kUsage);
    return host::kBadCommandLine;
  }

  host::prepareHostProcess();
  for (int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, onQuitSignal);

  pc::powerOn();
  pc::setProcessorSpeed(pc::kIsaVgaWritesPerSecond);
  watch::PhaseWatcher watcher;
  watcher.attach({.hookInstalled = openWindowForProgram});

  std::atomic<int> status{0};
  std::thread program;
  try {
    program = std::thread([&] {
      status = pc::runProgram(pc_target::kVistador, line.programArguments);
      // The window's thread sees the end only once the event that wakes it is in
      // its queue, so SDL is still there for it.
      {
        std::lock_guard lock(stageMutex);
        stage = Stage::ProgramEnded;
        if (uint32_t type = programEndedEvent) {
          SDL_Event event{};
          event.type = type;
          SDL_PushEvent(&event);
        }
      }
      stageChanged.notify_all();
    });
  } catch (const std::system_error& failure) {
    // No memory or no process left for a thread (ulimit -v, ulimit -u): the
    // program never started, so nothing is on the screen and nothing to undo.
    std::fprintf(stderr, "vistador: cannot start the program's thread: %s\n", failure.what());
    return 1;
  }

  // Until the program wants its window, only a signal needs an answer.
  {
    std::unique_lock lock(stageMutex);
    while (!stageChanged.wait_for(lock, std::chrono::milliseconds(10),
                                  [] { return stage != Stage::Starting; })) {
      if (quitSignal) pc::requestQuit();
    }
  }
  if (!programEnded()) runWindow(status, line.options);
  program.join();
  // The files were not found: maybe the name was typed otherwise than meant.
  if (!watcher.hookInstalled())
    for (const std::string& hint :
         {host::baseNameHint("vistador", line.programArguments), windowOptionHint(line)})
      std::fputs(hint.c_str(), stderr);
  return status;
}
