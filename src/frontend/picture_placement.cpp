#include "frontend/picture_placement.h"

#include "frontend/monitor_picture.h"

namespace frontend {

Placement placePicture(int windowWidth, int windowHeight, Scaling scaling) {
  if (windowWidth <= 0 || windowHeight <= 0) return {};
  // The largest 4:3 rectangle in the window.
  int width = windowWidth, height = windowWidth * 3 / 4;
  if (height > windowHeight) {
    height = windowHeight;
    width = windowHeight * 4 / 3;
  }
  int multiple = width / kWidth;
  // Short of the next multiple by at most 1/25 of it: a trimmed window.
  bool trimmed = (multiple + 1) * kWidth - width <= (multiple + 1) * kWidth / 25;
  if (scaling == Scaling::kSharp && multiple >= 1 && !trimmed) {
    width = multiple * kWidth;
    height = multiple * kHeight;
  }
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

}  // namespace frontend
