// The program's phases as the simulated PC's events show them: the keyboard
// hook going in, the intro written, the zoom started, each frame ended, the hook
// coming out. The recorder, the page, the tests and the fuzz targets act on these
// instead of each working the phases out again from port writes and console
// bytes.
#pragma once

#include <cstdint>
#include <functional>

#include "machine/pc.h"

namespace watch {

// What a watcher tells; any may be empty. Each is called on the program's thread
// at the moment the machine sees the event, inside the program's call.
struct Phases {
  std::function<void()> hookInstalled{};  // interrupt 9 now names the program's handler
  // The intro's last line is out, the program about to wait for Space (the intro
  // counted from the hook's installation).
  std::function<void()> introWritten{};
  std::function<void(uint8_t mode)> modeSet{};  // after each BIOS mode set
  // Mode 13h, the preview drawn and the CRT controller set to show the zoom's 100
  // rows: frame 0, the picture before any frame, is on show.
  std::function<void()> zoomStarted{};
  // Frame `frame` (1 for the first) has written its last byte.
  std::function<void(uint32_t frame)> frameEnded{};
  std::function<void()> hookRemoved{};  // interrupt 9 back at the BIOS's handler
};

class PhaseWatcher {
 public:
  PhaseWatcher() = default;
  PhaseWatcher(const PhaseWatcher&) = delete;
  PhaseWatcher& operator=(const PhaseWatcher&) = delete;

  // Watches the machine's events from now on (call it before the run), beside
  // whatever else subscribes to them. A frame ends at `frameEndByte`, a display
  // memory offset (the program's own last byte unless a test says otherwise;
  // none outside 0..65535). A watcher attached already starts afresh.
  void attach(Phases phases, int32_t frameEndByte = kFrameEndByte);
  // Stops watching: its subscriptions dropped.
  void detach();

  bool hookInstalled() const { return hookInstalled_; }
  bool introWritten() const { return introLines_ >= kIntroLines; }
  bool zoomStarted() const { return zoomStarted_; }
  uint32_t framesDrawn() const { return framesDrawn_; }

  // The lines of the intro, and the byte each frame writes last.
  static const int kIntroLines;
  static const int32_t kFrameEndByte;

 private:
  Phases phases_;
  bool hookInstalled_ = false;
  int introLines_ = 0;
  bool zoomStarted_ = false;
  uint32_t framesDrawn_ = 0;
  // Last, so that they go before the state their calls use.
  pc::Subscription vectorSet_, consoleWrite_, videoMode_, portWrite_, frameEnd_;
};

}  // namespace watch
