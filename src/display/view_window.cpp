#include "display/view_window.h"

#include "platform/ports.h"

ViewWindowState ViewWindow;

namespace {

constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint8_t kMaximumScanLine = 0x09;
// Four scan lines to a row of display memory: 100 rows on screen instead of 200.
constexpr uint8_t kFourScanLines = 0x03;

constexpr uint16_t kMinWidth = 8000;
constexpr uint16_t kMinHeight = 12000;
constexpr uint16_t kMaxSide = 64000;

uint16_t negated(uint16_t step) { return static_cast<uint16_t>(-step); }

}  // namespace

void initViewSteps() {
  ViewWindow.vx = 600;
  ViewWindow.vy = 400;
}

void startZoom() {
  ViewWindow.x0 = 2000;
  ViewWindow.x1 = 65000;
  ViewWindow.y0 = 2000;
  ViewWindow.y1 = 65000;
  outPort(kCrtcIndex, kMaximumScanLine);
  outPort(kCrtcData, kFourScanLines);
}

void advanceView() {
  ViewWindowState& w = ViewWindow;
  w.x0 = static_cast<uint16_t>(w.x0 + w.vx);
  w.y0 = static_cast<uint16_t>(w.y0 + w.vy);
  // Nothing is clamped: the side that went past a limit is drawn once at that size,
  // and the reversed step brings it back.
  auto width = static_cast<uint16_t>(w.x1 - w.x0);
  auto height = static_cast<uint16_t>(w.y1 - w.y0);
  if (width < kMinWidth) w.vx = negated(w.vx);
  if (width > kMaxSide) w.vx = negated(w.vx);
  if (height < kMinHeight) w.vy = negated(w.vy);
  if (height > kMaxSide) w.vy = negated(w.vy);
}
