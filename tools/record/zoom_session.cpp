#include "tools/record/zoom_session.h"

#include "machine/pc.h"

namespace {

constexpr uint8_t kSpaceMake = 0x39;
constexpr uint8_t kSpaceBreak = 0xB9;
constexpr uint8_t kEscMake = 0x01;
constexpr uint8_t kEscBreak = 0x81;
constexpr int kIntroLines = 13;

}  // namespace

int ZoomSession::run(const std::vector<std::string>& arguments) {
  framesDrawn = 0;
  zoomStarted = false;
  gaveUp = false;
  // The PC's time since the last frame wanted, or since the run began.
  double waited = 0;
  const bool ranged = rangeFirst <= rangeLast;
  uint32_t lastFrame = frames.empty() ? 0 : *frames.rbegin();
  if (ranged && rangeLast > lastFrame) lastFrame = rangeLast;
  bool hookInstalled = false, spaceDown = false, escDown = false;
  int introLines = 0;

  auto frameShown = [&](uint32_t frame) {
    bool inRange = ranged && frame >= rangeFirst && frame <= rangeLast;
    if (frame <= lastFrame) waited = 0;
    if ((inRange || frames.count(frame) != 0) && onFrame) onFrame(frame);
    if (frame == lastFrame) escDown = pc::deliverKeyboardByte(kEscMake);
  };

  pc::powerOn();
  pc::setStandardOutput(standardOutput);
  pc::Observers& observers = pc::observers();
  observers.vectorSet = [&](uint8_t number) {
    if (number == 9) hookInstalled = !(pc::interruptVector(9) == pc::kBiosKeyboardHandler);
  };
  observers.consoleWrite = [&](std::string_view bytes) {
    if (!hookInstalled || spaceDown) return;
    for (char byte : bytes) introLines += byte == '\n';
    if (introLines >= kIntroLines) spaceDown = pc::deliverKeyboardByte(kSpaceMake);
  };
  observers.videoMode = [&](uint8_t mode) {
    if (mode == 0x13 && spaceDown) spaceDown = !pc::deliverKeyboardByte(kSpaceBreak);
    if (mode != 0x13 && escDown) escDown = !pc::deliverKeyboardByte(kEscBreak);
  };
  // The zoom starts with the CRT controller set to four scan lines a row.
  observers.portWrite = [&](uint16_t port, uint8_t) {
    if (port != 0x3D5 || zoomStarted || pc::videoMode() != 0x13) return;
    zoomStarted = true;
    frameShown(0);
  };
  observers.videoWatch = [&](uint16_t) {
    if (zoomStarted) frameShown(++framesDrawn);
  };
  observers.clockCheckIn = [&](bool halted) {
    waited += halted ? pc::kHaltTime
                     : static_cast<double>(pc::kWorkPerCheckIn) / pc::kIsaVgaWritesPerSecond;
    if (waited > patience && !gaveUp) {
      gaveUp = true;
      pc::requestQuit();
    }
  };
  pc::watchVideoOffset(frameEndOffset);

  int status = pc::runProgram(arguments);
  // The observers point into this frame; the machine stays as the program left it.
  observers = pc::Observers{};
  pc::watchVideoOffset(-1);
  return status;
}
