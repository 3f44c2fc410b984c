/*
 * Turns raw machine events into phase calls. attach() subscribes a lambda to each event, and they
 * share the flags and counters, so later phases depend on earlier ones: lines count only while the
 * hook is in, frames only once the zoom has started.
 */
#include "watcher/phase_watcher.h"

#include <utility>

#include "app/messages.h"
#include "display/zoom_frame.h"

namespace watch {

const int PhaseWatcher::kIntroLines = kIntroLineCount;
const int32_t PhaseWatcher::kFrameEndByte = kLastFrameByte;

void PhaseWatcher::attach(Phases phases, int32_t frameEndByte) {
  // Old subscriptions go first, so none fires while the state is being reset.
  detach();
  phases_ = std::move(phases);
  hookInstalled_ = false;
  introLines_ = 0;
  zoomStarted_ = false;
  framesDrawn_ = 0;

  vectorSet_ = pc::onVectorSet([this](uint8_t number) {
    if (number != 9) return;
    bool installed = !(pc::interruptVector(9) == pc::kBiosKeyboardHandler);
    // Only a change of state is told: a second handler set over the first is silent.
    if (installed && !hookInstalled_ && phases_.hookInstalled) phases_.hookInstalled();
    if (!installed && hookInstalled_ && phases_.hookRemoved) phases_.hookRemoved();
    hookInstalled_ = installed;
  });
  consoleWrite_ = pc::onConsoleWrite([this](std::string_view bytes) {
    // Counting stops at kIntroLines, so introWritten comes once per attach, even if one write
    // carries several newlines.
    if (!hookInstalled_ || introLines_ >= kIntroLines) return;
    for (char byte : bytes) introLines_ += byte == '\n';
    if (introLines_ >= kIntroLines && phases_.introWritten) phases_.introWritten();
  });
  videoMode_ = pc::onVideoMode([this](uint8_t mode) {
    if (phases_.modeSet) phases_.modeSet(mode);
  });
  // The zoom starts with the CRT controller set to four scan lines a row.
  portWrite_ = pc::onPortWrite([this](uint16_t port, uint8_t) {
    if (port == pc::kCrtcDataPort && !zoomStarted_ && pc::videoMode() == pc::kMode13h) {
      zoomStarted_ = true;
      if (phases_.zoomStarted) phases_.zoomStarted();
    }
  });
  if (frameEndByte >= 0 && frameEndByte <= 0xFFFF) {
    frameEnd_ = pc::onVideoWrite(static_cast<uint16_t>(frameEndByte), [this] {
      // Writes to this byte before the zoom, such as the preview's, are no frames.
      if (!zoomStarted_) return;
      ++framesDrawn_;
      if (phases_.frameEnded) phases_.frameEnded(framesDrawn_);
    });
  }
}

void PhaseWatcher::detach() {
  vectorSet_.drop();
  consoleWrite_.drop();
  videoMode_.drop();
  portWrite_.drop();
  frameEnd_.drop();
}

}  // namespace watch
