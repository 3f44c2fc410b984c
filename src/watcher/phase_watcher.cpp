/*
 * Turns raw machine events into program phases by putting a lambda in front of each of five
 * observers: it does the watcher's work, then passes the event to the observer it displaced. The
 * phases gate one another: intro lines count only while the keyboard hook is in, frames only once
 * the zoom has started.
 */
#include "watcher/phase_watcher.h"

#include <utility>

#include "app/messages.h"
#include "display/zoom_frame.h"

namespace watch {

const int PhaseWatcher::kIntroLines = kIntroLineCount;
const int32_t PhaseWatcher::kFrameEndByte = kLastFrameByte;

void PhaseWatcher::attach(Phases phases, int32_t frameEndByte) {
  // Without this a second attach would save the watcher's own lambdas in before_, and each would
  // then call itself without end.
  detach();
  phases_ = std::move(phases);
  attached_ = true;
  hookInstalled_ = false;
  introLines_ = 0;
  zoomStarted_ = false;
  framesDrawn_ = 0;

  pc::Observers& observers = pc::observers();
  before_.vectorSet = std::exchange(observers.vectorSet, [this](uint8_t number) {
    if (number == 9) {
      // Only a change is reported: replacing one program handler with another calls nothing.
      bool installed = !(pc::interruptVector(9) == pc::kBiosKeyboardHandler);
      if (installed && !hookInstalled_ && phases_.hookInstalled) phases_.hookInstalled();
      if (!installed && hookInstalled_ && phases_.hookRemoved) phases_.hookRemoved();
      hookInstalled_ = installed;
    }
    if (before_.vectorSet) before_.vectorSet(number);
  });
  before_.consoleWrite = std::exchange(observers.consoleWrite, [this](std::string_view bytes) {
    if (hookInstalled_ && introLines_ < kIntroLines) {
      // One write may end several lines or none; once the count reaches kIntroLines the outer test
      // fails, so introWritten comes once.
      for (char byte : bytes) introLines_ += byte == '\n';
      if (introLines_ >= kIntroLines && phases_.introWritten) phases_.introWritten();
    }
    if (before_.consoleWrite) before_.consoleWrite(bytes);
  });
  before_.videoMode = std::exchange(observers.videoMode, [this](uint8_t mode) {
    if (phases_.modeSet) phases_.modeSet(mode);
    if (before_.videoMode) before_.videoMode(mode);
  });
  // The zoom starts with the CRT controller set to four scan lines a row.
  before_.portWrite = std::exchange(observers.portWrite, [this](uint16_t port, uint8_t value) {
    if (port == pc::kCrtcDataPort && !zoomStarted_ && pc::videoMode() == pc::kMode13h) {
      zoomStarted_ = true;
      if (phases_.zoomStarted) phases_.zoomStarted();
    }
    if (before_.portWrite) before_.portWrite(port, value);
  });
  before_.videoWatch = std::exchange(observers.videoWatch, [this](uint16_t offset) {
    if (zoomStarted_) {
      ++framesDrawn_;
      if (phases_.frameEnded) phases_.frameEnded(framesDrawn_);
    }
    if (before_.videoWatch) before_.videoWatch(offset);
  });
  pc::watchVideoOffset(frameEndByte);
}

void PhaseWatcher::detach() {
  // A second call must stop here, since before_ has already been moved from.
  if (!attached_) return;
  attached_ = false;
  pc::Observers& observers = pc::observers();
  observers.vectorSet = std::move(before_.vectorSet);
  observers.consoleWrite = std::move(before_.consoleWrite);
  observers.videoMode = std::move(before_.videoMode);
  observers.portWrite = std::move(before_.portWrite);
  observers.videoWatch = std::move(before_.videoWatch);
  pc::watchVideoOffset(-1);
}

}  // namespace watch
