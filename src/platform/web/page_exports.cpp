// What the page's script calls: a run of the program, the monitor's picture at a
// whole multiple of 640 x 480, the keyboard, and a frame counter with a hold for
// tests. The script calls these while the program waits; they run off the
// program's thread, as a shell's own thread would on the host.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "keyboard_keys.h"
#include "monitor_picture.h"
#include "page_imports.h"
#include "pc.h"
#include "target/machine_core.h"

#define PAGE_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

constexpr uint16_t kLastFrameOffset = 34879;  // the display memory byte every frame writes last
constexpr int kLargestScale = 6;

char textBuffer[4096];
// The state of a suspended program's stack: the page's script hands it to the
// module's unwind and rewind.
alignas(8) uint8_t suspendedStack[64 * 1024];

std::vector<uint32_t> composed(monitor::kWidth* monitor::kHeight);
std::vector<uint32_t> shown;
int shownScale;

// What the monitor's picture depends on besides display memory.
uint64_t machineChanges;
uint64_t changesShown = ~0ull;
uint64_t workShown = ~0ull;
bool cursorWasShown;

// The rows of the last picture returned that differ from the one before it.
int changedFirstRow, changedRowCount;

bool zoomStarted;
uint32_t framesDrawn;
uint32_t freezeFrame;  // 0: none

// Runs a shell call off the program's thread.
struct OffProgramThread {
  bool was = pc::core::onProgramThread;
  OffProgramThread() { pc::core::onProgramThread = false; }
  ~OffProgramThread() { pc::core::onProgramThread = was; }
};

// 0xRRGGBB as the canvas's bytes R, G, B, A.
uint32_t canvasPixel(uint32_t rgb) {
  return 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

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
  observers.consoleWrite = [](std::string_view) { ++machineChanges; };
  observers.videoMode = [](uint8_t) { ++machineChanges; };
  observers.portWrite = [](uint16_t port, uint8_t) {
    ++machineChanges;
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

// The monitor's picture, `scale` times 640 x 480, as the canvas's RGBA bytes; null
// when it is the picture the last call returned.
PAGE_EXPORT("vistador_monitor") const uint32_t* vistadorMonitor(int scale, int cursorShown) {
  OffProgramThread off;
  if (scale < 1) scale = 1;
  if (scale > kLargestScale) scale = kLargestScale;
  bool graphics = pc::videoMode() == 0x13;
  bool cursor = !graphics && cursorShown != 0;
  const bool sameMachine =
      scale == shownScale && machineChanges == changesShown && pc::core::processorWork == workShown;
  if (sameMachine && cursor == cursorWasShown) return nullptr;
  changesShown = machineChanges;
  workShown = pc::core::processorWork;
  cursorWasShown = cursor;
  shownScale = scale;
  changedFirstRow = 0;
  changedRowCount = monitor::kHeight * scale;
  if (sameMachine) {
    // Only the cursor blinked: the rows of its cell's last scan lines.
    pc::TextPicture text = pc::textPicture();
    int first = (text.cursorRow * 16 + 13) * monitor::kHeight / 400;
    int last = ((text.cursorRow * 16 + 15) * monitor::kHeight + 399) / 400;
    changedFirstRow = first * scale;
    changedRowCount = (last - first) * scale;
  }

  if (graphics)
    monitor::composeGraphics(pc::graphicsPicture(), composed.data());
  else
    monitor::composeText(pc::textPicture(), pc::colourRegister(7), pc::colourRegister(0), cursor,
                         composed.data());
  const int width = monitor::kWidth * scale;
  shown.resize(static_cast<size_t>(width) * monitor::kHeight * scale);
  for (int y = 0; y < monitor::kHeight; ++y) {
    uint32_t* line = shown.data() + static_cast<size_t>(y) * scale * width;
    const uint32_t* from = composed.data() + y * monitor::kWidth;
    for (int x = 0; x < monitor::kWidth; ++x) {
      uint32_t pixel = canvasPixel(from[x]);
      for (int i = 0; i < scale; ++i) line[x * scale + i] = pixel;
    }
    for (int copy = 1; copy < scale; ++copy)
      std::memcpy(line + copy * width, line, width * sizeof(uint32_t));
  }
  return shown.data();
}

PAGE_EXPORT("vistador_changed_first_row") int vistadorChangedFirstRow() { return changedFirstRow; }
PAGE_EXPORT("vistador_changed_row_count") int vistadorChangedRowCount() { return changedRowCount; }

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
