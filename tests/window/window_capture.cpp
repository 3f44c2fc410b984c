#include "tests/window/window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Where a mask's lowest set bit is.
int shiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A window partly off the screen cannot be read: no pixels, not the end of the
// test process (Xlib's own handler exits).
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

WindowPixels captureWindow(const std::string& displayName, const std::string& window) {
  WindowPixels result;
  Display* x = XOpenDisplay(displayName.c_str());
  if (x == nullptr) return result;
  XSetErrorHandler(ignoreError);
  Window id = std::stoul(window);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, id, &attributes) != 0 && attributes.width > 0) {
    XImage* image = XGetImage(x, id, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image != nullptr) {
      const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
      int shifts[3];
      unsigned long tops[3];
      for (int c = 0; c < 3; ++c) {
        shifts[c] = shiftOf(masks[c]);
        tops[c] = masks[c] >> shifts[c];
      }
      result.width = image->width;
      result.height = image->height;
      result.pixels.resize(static_cast<size_t>(image->width) * image->height);
      for (int y = 0; y < image->height; ++y) {
        for (int px = 0; px < image->width; ++px) {
          unsigned long value = XGetPixel(image, px, y);
          uint32_t rgb = 0;
          // Each channel scaled to 8 bits (the screen's depth is 24 here, so as is).
          for (int c = 0; c < 3; ++c) {
            unsigned long level = (value & masks[c]) >> shifts[c];
            rgb = rgb << 8 | static_cast<uint32_t>(tops[c] ? level * 255 / tops[c] : 0);
          }
          result.pixels[static_cast<size_t>(y) * image->width + px] = rgb;
        }
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(x);
  return result;
}
