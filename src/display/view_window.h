// The view window: a window onto a 16-bit plane on which the picture repeats
// endlessly, four times across a word in each direction.
//
// After each frame the left and top edges move by their steps while the right and
// bottom edges stay, so each axis zooms at its own rate; a step reverses when its
// side gets too narrow or too wide. All arithmetic wraps at 65,536.
#pragma once

#include <cstdint>

struct ViewWindowState {
  uint16_t x0;  // left edge
  uint16_t x1;  // right edge
  uint16_t y0;  // top edge
  uint16_t y1;  // bottom edge
  uint16_t vx;  // step of x0, a negative step as its two's complement
  uint16_t vy;  // step of y0
};

extern ViewWindowState ViewWindow;

// The two halves of the zoom start: the steps before the switch to mode 13h, the
// edges and the 100-row display after the preview.
void initViewSteps();
void startZoom();

// Draws one frame from the view into display memory; changes nothing else.
void renderFrame();

// Moves the left and top edges and reverses a step at its limits.
void advanceView();
