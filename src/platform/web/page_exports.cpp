// What the page's script calls: a run of the program, the monitor's picture at a
// whole multiple of 640 x 480, the keyboard, and a frame counter with a hold for
// tests. The script calls these while the program waits; they run off the
// program's thread, as a shell's own thread would on the host.
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard_keys.h"
#include "monitor_picture.h"
#include "page_imports.h"
#include "pc.h"
#include "screen_tracker.h"
#include "target/machine_core.h"

#define PAGE_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

constexpr uint16_t kLastFrameOffset = 34879;  // the display memory byte every frame writes last
constexpr int kLargestScale = 6;

char textBuffer[4096];
// The state of a suspended program's stack: the page's script hands it to the
// module's unwind and rewind.
alignas(8) uint8_t suspendedStack[64 * 1024];

// The canvas's pixels, composed by the window's own tracker: only the rows that
// changed since the last call.
monitor::ScreenTracker tracker;
std::vector<uint32_t> shown;
int shownScale;
monitor::Changes changes;

bool zoomStarted;
uint32_t framesDrawn;
uint32_t freezeFrame;  // 0: none

// Runs a shell call off the program's thread.
struct OffProgramThread {
  bool was = pc::core::onProgramThread;
  OffProgramThread() { pc::core::onProgramThread = false; }
  ~OffProgramThread() { pc::core::onProgramThread = was; }
};

}  // namespace

PAGE_EXPORT("vistador_text_buffer") char* vistadorTextBuffer() { return textBuffer; }

PAGE_EXPORT("vistador_suspended_stack") uint8_t* vistadorSuspendedStack() {
  auto* bounds = reinterpret_cast<uint32_t*>(suspendedStack);
  bounds[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(suspendedStack + 8));
  bounds[1] =
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(suspendedStack + sizeof suspendedStack));
  return suspendedStack;
}

// Runs the program with `count` arguments, NUL-separated in the text buffer, on a
// freshly powered-on PC paced like one of its time. Ends through the page's leave.
PAGE_EXPORT("vistador_run") void vistadorRun(int count) {
  std::vector<std::string> arguments;
  const char* at = textBuffer;
  for (int i = 0; i < count && at < textBuffer + sizeof textBuffer; ++i) {
    arguments.emplace_back(at);
    at += arguments.back().size() + 1;
  }
  pc::powerOn();
  pc::setProcessorSpeed(pc::kIsaVgaWritesPerSecond);
  pc::Observers& observers = pc::observers();
  observers.portWrite = [](uint16_t port, uint8_t) {
    // The zoom starts with the CRT controller set to four scan lines a row.
    if (port == 0x3D5 && pc::videoMode() == 0x13) zoomStarted = true;
  };
  observers.videoWatch = [](uint16_t) {
    if (!zoomStarted) return;
    ++framesDrawn;
    if (framesDrawn == freezeFrame) pageFreeze(framesDrawn);
  };
  pc::watchVideoOffset(kLastFrameOffset);
  pc::runProgram(arguments);
}

// The monitor's picture, `scale` times 640 x 480, as the canvas's RGBA bytes, with
// only the rows that changed since the last call composed (all of them after a
// change of scale); null when none changed.
PAGE_EXPORT("vistador_monitor") const uint32_t* vistadorMonitor(int scale, int cursorShown) {
  OffProgramThread off;
  if (scale < 1) scale = 1;
  if (scale > kLargestScale) scale = kLargestScale;
  const int width = monitor::kWidth * scale, height = monitor::kHeight * scale;
  if (scale != shownScale) {
    shown.resize(static_cast<size_t>(width) * height);
    shownScale = scale;
  }
  changes = tracker.look(height, cursorShown != 0);
  if (changes.empty()) return nullptr;
  for (int i = 0; i < changes.count; ++i)
    tracker.compose(changes.rows[i], shown.data(), width, height, width,
                    monitor::ScreenTracker::Pixels::RgbaBytes);
  return shown.data();
}

// The runs of rows that the last picture returned changed, top to bottom.
PAGE_EXPORT("vistador_changed_runs") int vistadorChangedRuns() { return changes.count; }
PAGE_EXPORT("vistador_changed_first_row") int vistadorChangedFirstRow(int run) {
  return run >= 0 && run < changes.count ? changes.rows[run].first : 0;
}
PAGE_EXPORT("vistador_changed_row_count") int vistadorChangedRowCount(int run) {
  return run >= 0 && run < changes.count ? changes.rows[run].last - changes.rows[run].first : 0;
}

PAGE_EXPORT("vistador_key_count") int vistadorKeyCount() { return kKeyboardKeyCount; }
PAGE_EXPORT("vistador_key_code") const char* vistadorKeyCode(int key) {
  return key >= 0 && key < kKeyboardKeyCount ? kKeyboardKeys[key].code : "";
}

// A key of the table went down (also a repeat) or up: its scan code bytes go
// through the keyboard interrupt one by one.
PAGE_EXPORT("vistador_key") void vistadorKey(int key, int down) {
  OffProgramThread off;
  ScanBytes scan = down ? pressBytes(key) : releaseBytes(key);
  for (uint8_t i = 0; i < scan.count; ++i) pc::deliverKeyboardByte(scan.bytes[i]);
}

PAGE_EXPORT("vistador_quit") void vistadorQuit() { pc::requestQuit(); }

PAGE_EXPORT("vistador_frames_drawn") uint32_t vistadorFramesDrawn() { return framesDrawn; }
PAGE_EXPORT("vistador_video_mode") int vistadorVideoMode() { return pc::videoMode(); }

// Holds the program right after frame `frame` of the zoom (0: never).
PAGE_EXPORT("vistador_freeze_after") void vistadorFreezeAfter(uint32_t frame) {
  freezeFrame = frame;
}
