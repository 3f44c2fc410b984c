// What the page's script calls: a run of the program, the monitor's picture at
// the canvas's size, the keyboard, where it finds what it reads in the module's
// memory, the intro's end, and a frame counter with a hold for tests. The script
// calls these while the program waits; they run as the shell's work, as a
// shell's own thread would on the host.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/keyboard_keys.h"
#include "frontend/monitor_picture.h"
#include "frontend/screen_tracker.h"
#include "machine/pc.h"
#include "shells/page/page_imports.h"
#include "shells/page/page_interface.h"
#include "targets/pc/vistador_program.h"
#include "text_font.h"  // by include path: made by the build
#include "watcher/phase_watcher.h"

#define PAGE_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// The largest canvas composed: a 4K screen's 4:3 picture and more.
constexpr int kLargestSide = 4096;

char textBuffer[page::kTextBufferBytes];
std::vector<std::string> arguments;

// The state of a suspended program's stack, which the page's script hands to the
// module's unwind and rewind: the two words of asyncify's bounds, then the saved
// stack.
struct SuspendedStack {
  uint32_t next, end;
  uint8_t bytes[64 * 1024 - 8];
};
alignas(8) SuspendedStack suspendedStack;
// Binaryen's asyncify, not the page, chose this much of the layout.
static_assert(offsetof(SuspendedStack, next) == 0 && offsetof(SuspendedStack, end) == 4);

// The canvas's pixels, composed by the window's own tracker: only the rows that
// changed since the last call.
frontend::ScreenTracker tracker;
std::vector<uint32_t> shown;
int shownWidth, shownHeight;

page::Drawing drawing;
page::GpuFrame gpuFrame;
uint8_t gpuColours[256 * 4];

watch::PhaseWatcher watcher;
uint32_t freezeFrame;  // 0: none

// The scan bytes the keyboard interrupt took at port 60h since the run began,
// for the page's tests: what the program was told of each key.
uint8_t keyboardBytes[256];
uint32_t keyboardByteCount;

}  // namespace

PAGE_EXPORT("vistador_text_buffer") char* vistadorTextBuffer() { return textBuffer; }

// The suspended stack, its bounds set afresh for the unwind the page starts now.
PAGE_EXPORT("vistador_suspended_stack") SuspendedStack* vistadorSuspendedStack() {
  suspendedStack.next = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(suspendedStack.bytes));
  suspendedStack.end = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&suspendedStack + 1));
  return &suspendedStack;
}

// Prepares a run with `count` arguments, NUL-separated in the text buffer, on a
// freshly powered-on PC paced like one of its time; vistador_continue starts it.
PAGE_EXPORT("vistador_prepare") void vistadorPrepare(int count) {
  arguments.clear();
  const char* at = textBuffer;
  for (int i = 0; i < count && at < textBuffer + sizeof textBuffer; ++i) {
    arguments.emplace_back(at);
    at += arguments.back().size() + 1;
  }
  keyboardByteCount = 0;
  pc::powerOn();
  pc::setProcessorSpeed(pc::kIsaVgaWritesPerSecond);
  watch::Phases phases;
  phases.frameEnded = [](uint32_t frame) {
    if (frame == freezeFrame) pageFreeze(frame);
  };
  watcher.attach(std::move(phases));
}

// Runs the prepared program until it waits or leaves. Called again once the page
// has begun asyncify's rewind, it resumes the program where it waited (a pause, a
// halt, a frozen frame). Ends through the page's leave.
PAGE_EXPORT("vistador_continue") void vistadorContinue() {
  pc::runProgram(pc_target::kVistador, arguments);
}

// The monitor's picture at `width` x `height` pixels (each the nearest of the
// 640 x 480 picture's) as the canvas's RGBA bytes, with only the rows that
// changed since the last call composed (all of them after a change of size).
PAGE_EXPORT("vistador_monitor")
const page::Drawing* vistadorMonitor(int width, int height, int cursorShown) {
  pc::ShellWork shellWork;
  width = width < 1 ? 1 : width > kLargestSide ? kLargestSide : width;
  height = height < 1 ? 1 : height > kLargestSide ? kLargestSide : height;
  if (width != shownWidth || height != shownHeight) {
    shown.resize(static_cast<size_t>(width) * height);
    shownWidth = width;
    shownHeight = height;
    // The tracker notices a new height by itself, not a new width alone.
    tracker.forget();
  }
  frontend::Changes changes = tracker.look(height, cursorShown != 0);
  for (int i = 0; i < changes.count; ++i) {
    tracker.compose(changes.rows[i], shown.data(), width, height, width,
                    frontend::ScreenTracker::Pixels::RgbaBytes);
    drawing.firstRow[i] = changes.rows[i].first;
    drawing.rowCount[i] = changes.rows[i].last - changes.rows[i].first;
  }
  drawing.pixels = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(shown.data()));
  drawing.width = width;
  drawing.height = height;
  drawing.runs = changes.count;
  return &drawing;
}

// What the monitor on the GPU draws at a picture `height` rows tall: nothing
// changed, or the adapter's output as the composer would take it (one look of
// the same tracker, so that the two never part).
PAGE_EXPORT("vistador_gpu_frame")
const page::GpuFrame* vistadorGpuFrame(int height, int cursorShown) {
  pc::ShellWork shellWork;
  height = height < 1 ? 1 : height > kLargestSide ? kLargestSide : height;
  const frontend::Changes changes = tracker.look(height, cursorShown != 0);
  gpuFrame.changed = changes.empty() ? 0 : 1;
  if (changes.empty()) return &gpuFrame;
  const frontend::ScreenTracker::Found found = tracker.found();
  for (int i = 0; i < 256; ++i) {
    gpuColours[4 * i] = static_cast<uint8_t>(found.colours[i] >> 16);
    gpuColours[4 * i + 1] = static_cast<uint8_t>(found.colours[i] >> 8);
    gpuColours[4 * i + 2] = static_cast<uint8_t>(found.colours[i]);
    gpuColours[4 * i + 3] = 0xFF;
  }
  auto address = [](const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
  };
  gpuFrame.graphics = found.graphics ? 1 : 0;
  gpuFrame.scanLinesPerRow = found.scanLinesPerRow;
  gpuFrame.rowsShown = found.rowsShown;
  gpuFrame.memory = address(found.memory);
  gpuFrame.colours = address(gpuColours);
  gpuFrame.text = address(&found.text->characters[0][0]);
  gpuFrame.cursorColumn = found.text->cursorColumn;
  gpuFrame.cursorRow = found.text->cursorRow;
  gpuFrame.cursorShown = found.cursorShown ? 1 : 0;
  gpuFrame.font = address(&kTextFont[0][0]);
  return &gpuFrame;
}

// The next look of either monitor reports everything (a new canvas, or a canvas
// that lost what it showed).
PAGE_EXPORT("vistador_monitor_forget") void vistadorMonitorForget() { tracker.forget(); }

// Where the script finds what it reads in the module's memory, and the numbers
// it hands the module: JSON text, read once.
PAGE_EXPORT("vistador_page_interface") const char* vistadorPageInterface() {
  return page::interfaceText();
}

PAGE_EXPORT("vistador_key_count") int vistadorKeyCount() { return frontend::kKeyboardKeyCount; }
PAGE_EXPORT("vistador_key_code") const char* vistadorKeyCode(int key) {
  return key >= 0 && key < frontend::kKeyboardKeyCount ? frontend::kKeyboardKeys[key].code : "";
}

// A key of the table went down (also a repeat) or up; each byte the keyboard
// interrupt took is kept for the page's tests.
PAGE_EXPORT("vistador_key") void vistadorKey(int key, int down) {
  pc::ShellWork shellWork;
  const frontend::ScanBytes taken = frontend::deliverKey(frontend::KeyIndex{key}, down != 0);
  for (uint8_t i = 0; i < taken.count && keyboardByteCount < sizeof keyboardBytes; ++i)
    keyboardBytes[keyboardByteCount++] = taken.bytes[i];
}

PAGE_EXPORT("vistador_keyboard_byte_count") uint32_t vistadorKeyboardByteCount() {
  return keyboardByteCount;
}
PAGE_EXPORT("vistador_keyboard_byte") int vistadorKeyboardByte(uint32_t index) {
  return index < keyboardByteCount ? keyboardBytes[index] : -1;
}

PAGE_EXPORT("vistador_quit") void vistadorQuit() { pc::requestQuit(); }

PAGE_EXPORT("vistador_frames_drawn") uint32_t vistadorFramesDrawn() {
  return watcher.framesDrawn();
}
// The intro is out, the program about to wait for Space.
PAGE_EXPORT("vistador_intro_written") int vistadorIntroWritten() { return watcher.introWritten(); }
PAGE_EXPORT("vistador_video_mode") int vistadorVideoMode() { return pc::videoMode(); }

// Holds the program right after frame `frame` of the zoom (0: never).
PAGE_EXPORT("vistador_freeze_after") void vistadorFreezeAfter(uint32_t frame) {
  freezeFrame = frame;
}
