/*
 * Powers on the simulated PC, attaches callbacks to its clock and to the program's phases, and
 * only then runs the program. The callbacks share run's locals by reference: the clock adds to the
 * waited time, frames up to the last wanted one reset it, and the key flags remember which
 * releases are still owed.
 */
#include "tools/record/zoom_session.h"

#include <utility>

#include "machine/pc.h"
#include "targets/pc/vistador_program.h"

namespace record {

namespace {

constexpr uint8_t kSpaceMake = 0x39;
constexpr uint8_t kSpaceBreak = 0xB9;
constexpr uint8_t kEscMake = 0x01;
constexpr uint8_t kEscBreak = 0x81;

}  // namespace

int ZoomSession::run(const std::vector<std::string>& arguments) {
  framesDrawn = 0;
  hookInstalled = false;
  zoomStarted = false;
  gaveUp = false;
  // The PC's time since the last frame wanted, or since the run began.
  double waited = 0;
  const bool ranged = rangeFirst <= rangeLast;
  // The set is sorted, so rbegin is its largest frame: frames {3, 70} with range 10..90 give 90.
  // With nothing wanted it stays 0, and Esc goes down at the zoom start.
  uint32_t lastFrame = frames.empty() ? 0 : *frames.rbegin();
  if (ranged && rangeLast > lastFrame) lastFrame = rangeLast;
  bool spaceDown = false, escDown = false;

  auto frameShown = [&](uint32_t frame) {
    bool inRange = ranged && frame >= rangeFirst && frame <= rangeLast;
    // Later frames don't reset the wait, so a program that keeps drawing after Esc still runs out
    // of patience.
    if (frame <= lastFrame) waited = 0;
    if ((inRange || frames.count(frame) != 0) && onFrame) onFrame(frame);
    if (frame == lastFrame) escDown = pc::deliverKeyboardByte(kEscMake);
  };

  pc::powerOn();
  pc::setStandardOutput(standardOutput);
  pc::Subscription clock = pc::onClockCheckIn([&](bool halted) {
    waited += halted ? pc::kHaltTime
                     : static_cast<double>(pc::kWorkPerCheckIn) / pc::kIsaVgaWritesPerSecond;
    if (waited > patience && !gaveUp) {
      gaveUp = true;
      pc::requestQuit();
    }
  });
  watch::PhaseWatcher watcher;
  watch::Phases phases;
  phases.hookInstalled = [&] { hookInstalled = true; };
  phases.introWritten = [&] { spaceDown = pc::deliverKeyboardByte(kSpaceMake); };
  phases.modeSet = [&](uint8_t mode) {
    // A release that isn't delivered leaves the flag set, to be tried again at the next such mode
    // set.
    if (mode == pc::kMode13h && spaceDown) spaceDown = !pc::deliverKeyboardByte(kSpaceBreak);
    if (mode != pc::kMode13h && escDown) escDown = !pc::deliverKeyboardByte(kEscBreak);
  };
  phases.zoomStarted = [&] {
    zoomStarted = true;
    frameShown(0);
  };
  phases.frameEnded = [&](uint32_t frame) {
    framesDrawn = frame;
    frameShown(frame);
  };
  watcher.attach(std::move(phases), frameEndOffset);

  // The subscriptions end with this call; the machine stays as the program left it.
  return pc::runProgram(pc_target::kVistador, arguments);
}

}  // namespace record
